inherited RankConditionFrame: TRankConditionFrame
  Align = alClient
  object RankDown: TCheckBox
    Left = 8
    Top = 8
    Width = 150
    Height = 17
    Caption = 'Rank Down'
    TabOrder = 0
    OnClick = RankClick
  end
  object RankUp: TCheckBox
    Left = 8
    Top = 32
    Width = 150
    Height = 17
    Caption = 'Rank Up'
    TabOrder = 1
    OnClick = RankClick
  end
end
