object REEditorFrame: TREEditorFrame
  ShowHint = True
  Left = 0
  Top = 0
  Width = 549
  Height = 294
  TabOrder = 0
  OnResize = FrameResize
  object SpeedBar: TPanel
    Left = 0
    Top = 0
    Width = 549
    Height = 34
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object OpenButton: TSpeedButton
      Hint = 'Open'
      Left = 4
      Top = 4
      Width = 25
      Height = 25
      Caption = '↥'
      Flat = True
      OnClick = FileOpen
    end
    object SaveButton: TSpeedButton
      Hint = 'Save'
      Left = 29
      Top = 4
      Width = 25
      Height = 25
      Caption = '↧'
      Flat = True
      OnClick = FileSaveAs
    end
    object UndoButton: TSpeedButton
      Hint = 'Undo'
      Left = 54
      Top = 4
      Width = 25
      Height = 25
      Caption = '↶'
      Flat = True
      OnClick = EditUndo
    end
    object btnFont: TSpeedButton
      Hint = 'Font'
      Left = 84
      Top = 4
      Width = 25
      Height = 25
      Caption = 'A'
      Flat = True
      Font.Height = -13
      Font.Name = 'Times New Roman'
      ParentFont = False
      OnClick = SelectFont
    end
    object FontName: TComboBox
      Hint = 'Font name'
      Left = 114
      Top = 6
      Width = 130
      Height = 21
      Style = csDropDownList
      DropDownCount = 12
      TabOrder = 0
      OnChange = FontNameChange
    end
    object FontSize: TComboBox
      Hint = 'Font size'
      Left = 248
      Top = 6
      Width = 44
      Height = 21
      TabOrder = 1
      OnChange = FontSizeChange
    end
    object BoldButton: TSpeedButton
      Hint = 'Bold'
      Left = 298
      Top = 4
      Width = 25
      Height = 25
      Caption = 'B'
      Flat = True
      AllowAllUp = True
      GroupIndex = 1
      Font.Height = -13
      Font.Style = [fsBold]
      ParentFont = False
      OnClick = BoldButtonClick
    end
    object ItalicButton: TSpeedButton
      Hint = 'Italic'
      Left = 323
      Top = 4
      Width = 25
      Height = 25
      Caption = 'I'
      Flat = True
      AllowAllUp = True
      GroupIndex = 4
      Font.Height = -13
      Font.Name = 'Times New Roman'
      Font.Style = [fsItalic]
      ParentFont = False
      OnClick = BoldButtonClick
    end
    object UnderlineButton: TSpeedButton
      Hint = 'Underline'
      Left = 348
      Top = 4
      Width = 25
      Height = 25
      Caption = 'U'
      Flat = True
      AllowAllUp = True
      GroupIndex = 5
      Font.Height = -13
      Font.Style = [fsUnderline]
      ParentFont = False
      OnClick = BoldButtonClick
    end
    object LeftAlign: TSpeedButton
      Hint = 'Left align'
      Left = 378
      Top = 4
      Width = 25
      Height = 25
      Caption = '⇤'
      Flat = True
      GroupIndex = 2
      Down = True
      OnClick = AlignButtonClick
    end
    object CenterAlign: TSpeedButton
      Hint = 'Center align'
      Left = 403
      Top = 4
      Width = 25
      Height = 25
      Caption = '↔'
      Flat = True
      GroupIndex = 2
      OnClick = AlignButtonClick
    end
    object RightAlign: TSpeedButton
      Hint = 'Right align'
      Left = 428
      Top = 4
      Width = 25
      Height = 25
      Caption = '⇥'
      Flat = True
      GroupIndex = 2
      OnClick = AlignButtonClick
    end
    object BulletsButton: TSpeedButton
      Hint = 'List'
      Left = 458
      Top = 4
      Width = 25
      Height = 25
      Caption = '•'
      Flat = True
      AllowAllUp = True
      GroupIndex = 3
      OnClick = BulletsButtonClick
    end
    object pnlOKCancel: TPanel
      Left = 489
      Top = 0
      Width = 60
      Height = 34
      Align = alRight
      BevelOuter = bvNone
      TabOrder = 2
      object btnOK: TSpeedButton
        Hint = 'OK'
        Left = 4
        Top = 4
        Width = 25
        Height = 25
        Caption = '✓'
        Flat = True
      end
      object btnCancel: TSpeedButton
        Hint = 'Cancel'
        Left = 30
        Top = 4
        Width = 25
        Height = 25
        Caption = '✗'
        Flat = True
      end
    end
  end
  object Bevel1: TBevel
    Left = 0
    Top = 34
    Width = 549
    Height = 2
    Align = alTop
    Shape = bsTopLine
  end
  object Ruler: TPanel
    Left = 0
    Top = 36
    Width = 549
    Height = 26
    Align = alTop
    Alignment = taLeftJustify
    BevelInner = bvLowered
    BevelOuter = bvNone
    BorderWidth = 1
    Font.Height = -11
    Font.Name = 'Arial'
    ParentFont = False
    TabOrder = 1
    OnResize = RulerResize
    object RulerLine: TBevel
      Left = 4
      Top = 12
      Width = 541
      Height = 9
      Shape = bsTopLine
    end
    object FirstInd: TLabel
      Left = 2
      Top = 2
      Caption = '▼'
      Font.Height = -9
      Font.Name = 'Arial'
      ParentFont = False
      OnMouseDown = RulerItemMouseDown
      OnMouseMove = RulerItemMouseMove
      OnMouseUp = FirstIndMouseUp
    end
    object LeftInd: TLabel
      Left = 2
      Top = 12
      Caption = '▲'
      Font.Height = -9
      Font.Name = 'Arial'
      ParentFont = False
      OnMouseDown = RulerItemMouseDown
      OnMouseMove = RulerItemMouseMove
      OnMouseUp = LeftIndMouseUp
    end
    object RightInd: TLabel
      Left = 535
      Top = 12
      Caption = '▲'
      Font.Height = -9
      Font.Name = 'Arial'
      ParentFont = False
      OnMouseDown = RulerItemMouseDown
      OnMouseMove = RulerItemMouseMove
      OnMouseUp = RightIndMouseUp
    end
  end
  object Image1: TImage
    Left = 8
    Top = 80
    Width = 16
    Height = 16
    Visible = False
  end
  object RichEdit1: TRichEdit
    Left = 0
    Top = 62
    Width = 549
    Height = 232
    Align = alClient
    Font.Height = -13
    Font.Name = 'Arial'
    ParentFont = False
    TabOrder = 2
    OnChange = TextChanged
    OnSelectionChange = SelectionChange
  end
  object OpenDialog: TOpenDialog
    DefaultExt = 'rtf'
    Filter = 'Rich Text file (*.rtf)|*.rtf'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
  end
  object SaveDialog: TSaveDialog
    Filter = 'Rich Text file (*.rtf)|*.rtf|Ansi Text file (*.txt)|*.txt'
    Options = [ofHideReadOnly, ofEnableSizing]
  end
  object FontDialog1: TFontDialog
  end
end
