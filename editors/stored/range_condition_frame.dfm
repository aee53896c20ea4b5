inherited RangeConditionFrame: TRangeConditionFrame
  object cbLowerBound: TCheckBox
    Left = 180
    Top = 24
    Width = 117
    Height = 17
    Caption = 'Lower Bound'
    TabOrder = 1
    OnClick = cbBoundClick
  end
  object LowerBoundEdit: TEdit
    Left = 180
    Top = 44
    Width = 117
    Height = 21
    TabOrder = 2
    OnChange = UpperBoundChanged
  end
  object cbUpperBound: TCheckBox
    Left = 180
    Top = 72
    Width = 117
    Height = 17
    Caption = 'Upper Bound'
    TabOrder = 3
    OnClick = cbBoundClick
  end
  object UpperBoundEdit: TEdit
    Left = 180
    Top = 92
    Width = 117
    Height = 21
    TabOrder = 4
    OnChange = UpperBoundChanged
  end
end
