inherited ComparatorConditionFrame: TComparatorConditionFrame
  object ValueLabel: TLabel
    Left = 180
    Top = 26
    Caption = 'Value'
  end
  object OperatorLabel: TLabel
    Left = 180
    Top = 70
    Caption = 'Operator'
  end
  object ValueEdit: TEdit
    Left = 180
    Top = 42
    Width = 117
    Height = 21
    TabOrder = 1
    OnChange = ValueChanged
  end
  object cbOperator: TComboBox
    Left = 180
    Top = 86
    Width = 60
    Height = 21
    Style = csDropDownList
    TabOrder = 2
    OnChange = OperatorChanged
  end
end
