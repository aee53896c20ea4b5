inherited ComparatorConditionFrame: TComparatorConditionFrame
  object ValueLabel: TLabel
    Left = 170
    Top = 6
    Caption = 'Value'
  end
  object OperatorLabel: TLabel
    Left = 170
    Top = 52
    Caption = 'Operator'
  end
  object ValueEdit: TEdit
    Left = 170
    Top = 24
    Width = 127
    Height = 21
    TabOrder = 1
    OnChange = ValueChanged
  end
  object cbOperator: TComboBox
    Left = 170
    Top = 70
    Width = 60
    Height = 21
    Style = csDropDownList
    TabOrder = 2
    OnChange = OperatorChanged
  end
end
