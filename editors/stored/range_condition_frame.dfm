inherited RangeConditionFrame: TRangeConditionFrame
  object cbLowerBound: TCheckBox
    Left = 170
    Top = 6
    Width = 127
    Height = 17
    Caption = 'Lower Bound'
    TabOrder = 1
    OnClick = cbBoundClick
  end
  object LowerBoundEdit: TEdit
    Left = 170
    Top = 26
    Width = 127
    Height = 21
    TabOrder = 2
    OnChange = UpperBoundChanged
  end
  object cbUpperBound: TCheckBox
    Left = 170
    Top = 54
    Width = 127
    Height = 17
    Caption = 'Upper Bound'
    TabOrder = 3
    OnClick = cbBoundClick
  end
  object UpperBoundEdit: TEdit
    Left = 170
    Top = 74
    Width = 127
    Height = 21
    TabOrder = 4
    OnChange = UpperBoundChanged
  end
end
