inherited CellTypeConditionFrame: TCellTypeConditionFrame
  object Title: TLabel
    Left = 8
    Top = 6
    Caption = 'Cell Types used in condition'
  end
  object clbCellType: TCheckListBox
    Left = 8
    Top = 24
    Width = 150
    Height = 72
    TabOrder = 0
    OnClickCheck = clbCellTypeClickCheck
  end
end
