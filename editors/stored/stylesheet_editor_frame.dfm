inherited StylesheetEditorFrame: TStylesheetEditorFrame
  Width = 631
  Height = 323
  Constraints.MinHeight = 323
  object LeftPanel: TPanel
    Left = 0
    Top = 0
    Width = 306
    Height = 323
    Align = alClient
    BevelOuter = bvNone
    Constraints.MinWidth = 306
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 6
      Caption = 'List of rules in the stylesheet'
    end
    object RuleList: TListBox
      Left = 8
      Top = 22
      Width = 290
      Height = 226
      TabOrder = 0
      OnClick = OnSelectRule
      OnKeyUp = OnRuleKeyUp
    end
    object bnAdd: TButton
      Left = 8
      Top = 256
      Width = 90
      Height = 25
      Caption = '&New'
      TabOrder = 1
      OnClick = AddClick
    end
    object bnDelete: TButton
      Left = 104
      Top = 256
      Width = 90
      Height = 25
      Caption = 'Delete'
      TabOrder = 2
      OnClick = DeleteClick
    end
    object bnMoveUp: TButton
      Left = 200
      Top = 256
      Width = 98
      Height = 25
      Caption = 'Move &Up'
      TabOrder = 3
      OnClick = MoveUp
    end
    object bnPopulateStandardRules: TButton
      Left = 8
      Top = 290
      Width = 186
      Height = 25
      Caption = 'Populate with standard rules'
      TabOrder = 4
      OnClick = PopulateBClick
    end
    object bnMoveDown: TButton
      Left = 200
      Top = 290
      Width = 98
      Height = 25
      Caption = 'Move &Down'
      TabOrder = 5
      OnClick = MoveDown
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
