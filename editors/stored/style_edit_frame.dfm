inherited StyleEditFrame: TStyleEditFrame
  Height = 308
  object pnlStyleName: TPanel
    Left = 0
    Top = 0
    Width = 317
    Height = 35
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object lblStyleName: TLabel
      Left = 9
      Top = 11
      Caption = 'Style Title'
    end
    object StyleNameEdit: TEdit
      Left = 131
      Top = 7
      Width = 175
      Height = 21
      TabOrder = 0
      OnChange = StyleNameEditChange
    end
  end
  object TestAndFontPanel: TPanel
    Left = 0
    Top = 238
    Width = 317
    Height = 70
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    object btnFont: TButton
      Left = 9
      Top = 4
      Width = 75
      Height = 27
      Hint = 'Font'
      Caption = 'Font...'
      ShowHint = True
      TabOrder = 0
      OnClick = SelectFont
    end
    object TestPanel: TPanel
      Left = 90
      Top = 4
      Width = 216
      Height = 27
      BevelOuter = bvLowered
      Caption = 'Style Test Text'
      TabOrder = 1
    end
    object bnTest: TButton
      Left = 71
      Top = 39
      Width = 75
      Height = 25
      Caption = '&Test'
      TabOrder = 2
      OnClick = StyleTestBtnsClick
    end
    object bnSave: TButton
      Left = 151
      Top = 39
      Width = 75
      Height = 25
      Caption = '&Save'
      TabOrder = 3
      OnClick = StyleTestBtnsClick
    end
    object bnRevert: TButton
      Left = 231
      Top = 39
      Width = 75
      Height = 25
      Cancel = True
      Caption = '&Revert'
      TabOrder = 4
      OnClick = StyleTestBtnsClick
    end
  end
end
