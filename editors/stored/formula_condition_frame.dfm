inherited FormulaConditionFrame: TFormulaConditionFrame
  object FormulaLabel: TLabel
    Left = 8
    Top = 6
    Caption = 'Formula'
  end
  object StatusMinLabel: TLabel
    Left = 8
    Top = 54
    Caption = 'StatusMin'
  end
  object StatusMaxLabel: TLabel
    Left = 157
    Top = 54
    Caption = 'StatusMax'
  end
  object FormulaEdit: TEdit
    Left = 8
    Top = 24
    Width = 289
    Height = 21
    TabOrder = 0
    OnChange = FormulaChanged
  end
  object cbStatusMin: TComboBox
    Left = 8
    Top = 72
    Width = 140
    Height = 21
    TabOrder = 1
    OnChange = StatusMinChanged
  end
  object cbStatusMax: TComboBox
    Left = 157
    Top = 72
    Width = 140
    Height = 21
    TabOrder = 2
    OnChange = StatusMaxChanged
  end
end
