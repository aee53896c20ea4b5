inherited StyleHolderEditorFrame: TStyleHolderEditorFrame
  Width = 629
  Height = 323
  Constraints.MinHeight = 323
  object LeftPanel: TPanel
    Left = 0
    Top = 0
    Width = 306
    Height = 323
    Align = alClient
    BevelOuter = bvNone
    Constraints.MinWidth = 310
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 6
      Caption = 'List of styles in the holder'
    end
    object StyleList: TListBox
      Left = 8
      Top = 22
      Width = 290
      Height = 196
      TabOrder = 0
      OnClick = OnSelectStyle
    end
    object bnAdd: TButton
      Left = 8
      Top = 226
      Width = 90
      Height = 25
      Caption = '&New'
      TabOrder = 1
      OnClick = AddClick
    end
    object bnDelete: TButton
      Left = 104
      Top = 226
      Width = 90
      Height = 25
      Caption = 'Delete'
      TabOrder = 2
      OnClick = DeleteClick
    end
    object bnPopulateBuiltinStyles: TButton
      Left = 8
      Top = 258
      Width = 290
      Height = 25
      Caption = 'Populate with builtin styles'
      TabOrder = 3
      OnClick = PopulateBClick
    end
    object bnPopulateStandardStyles: TButton
      Left = 8
      Top = 290
      Width = 290
      Height = 25
      Caption = 'Populate with standard styles'
      TabOrder = 4
      OnClick = PopulateSClick
    end
  end
  object FramePanel: TPanel
    Left = 306
    Top = 0
    Width = 325
    Height = 323
    Align = alRight
    BevelOuter = bvNone
    TabOrder = 1
    object Bevel1: TBevel
      Left = 0
      Top = 0
      Width = 2
      Height = 323
      Align = alLeft
      Shape = bsLeftLine
    end
  end
end
