object ZPreviewForm: TZPreviewForm
  Left = 191
  Top = 153
  Width = 751
  Height = 559
  Caption = 'Print Preview'
  Color = -2147483633
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Menu = MainMenu1
  PixelsPerInch = 96
  OnActivate = FormActivate
  OnResize = FormResize
  object ToolBar1: TToolBar
    Left = 0
    Top = 0
    Width = 743
    Height = 29
    Align = alTop
    ShowHint = True
    object tbSave: TfrTBButton
      Left = 0
      Top = 2
      Caption = 'Sv'
      Enabled = False
      Hint = 'Save As'
      OnClick = DoSaveCommand
    end
    object tbPrint: TfrTBButton
      Left = 23
      Top = 2
      Caption = 'Pr'
      Enabled = False
      Hint = 'Print'
      OnClick = DoInstantPrint
    end
    object tbPrintSetup: TfrTBButton
      Left = 46
      Top = 2
      Caption = 'Ps'
      Enabled = False
      Hint = 'Print Setup'
      OnClick = tbPrintSetupClick
    end
    object tbPageSetup: TfrTBButton
      Left = 69
      Top = 2
      Caption = 'Pg'
      Enabled = False
      Hint = 'Page Setup'
      OnClick = tbPageSetupClick
    end
    object ToolButton1: TToolButton
      Left = 92
      Top = 2
      Width = 8
      Style = tbsSeparator
    end
    object tbFind: TfrTBButton
      Left = 100
      Top = 2
      Caption = 'F'
      Enabled = False
      Hint = 'Find Text'
      OnClick = DoFind
    end
    object ToolButton2: TToolButton
      Left = 123
      Top = 2
      Width = 8
      Style = tbsSeparator
    end
    object tbFirstPage: TfrTBButton
      Left = 131
      Top = 2
      Caption = '|<'
      Enabled = False
      Hint = 'First Page'
      Tag = -2
      OnClick = DoPageStep
    end
    object tbPrevPage: TfrTBButton
      Left = 154
      Top = 2
      Caption = '<'
      Enabled = False
      Hint = 'Previous Page'
      Tag = -1
      OnClick = DoPageStep
    end
    object tbNextPage: TfrTBButton
      Left = 177
      Top = 2
      Caption = '>'
      Enabled = False
      Hint = 'Next Page'
      Tag = 1
      OnClick = DoPageStep
    end
    object tbLastPage: TfrTBButton
      Left = 200
      Top = 2
      Caption = '>|'
      Enabled = False
      Hint = 'Last Page'
      Tag = 2
      OnClick = DoPageStep
    end
    object ToolButton3: TToolButton
      Left = 223
      Top = 2
      Width = 8
      Style = tbsSeparator
    end
    object tbFontDown: TfrTBButton
      Left = 231
      Top = 2
      Caption = 'a'
      Enabled = False
      Hint = 'Smaller font size'
      OnClick = tbFontDownClick
    end
    object tbFontUp: TfrTBButton
      Left = 254
      Top = 2
      Caption = 'A'
      Enabled = False
      Hint = 'Larger font size'
      OnClick = tbFontUpClick
    end
    object sbScaleMinus: TSpeedButton
      Left = 285
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      Caption = '-'
      Enabled = False
      Hint = 'Zoom Out'
      OnClick = ZoomOut1Click
    end
    object frScaleEdit: TfrComboEdit
      Left = 308
      Top = 3
      Width = 56
      Height = 21
      Enabled = False
      PopupMenu = pmScale
      Text = '100%'
      ButtonHint = 'Scale'
      OnButtonClick = frScaleEditButtonClick
      OnKeyDown = frScaleEditKeyDown
    end
    object sbScalePlus: TSpeedButton
      Left = 364
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      Caption = '+'
      Enabled = False
      Hint = 'Zoom In'
      OnClick = ZoomIn1Click
    end
    object sbOriginalSize: TSpeedButton
      Left = 392
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      Caption = '1:1'
      Enabled = False
      Hint = 'Original Size'
      OnClick = DoActualSize
    end
    object sbFitWindow: TSpeedButton
      Left = 415
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      Caption = '[]'
      Enabled = False
      Hint = 'Fit To Window'
      OnClick = DoFitInWindow
    end
    object sbFitWidth: TSpeedButton
      Left = 438
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      Caption = '<>'
      Enabled = False
      Hint = 'Fit Width'
      OnClick = DoFitWidth
    end
    object tbShrinkToFit: TSpeedButton
      Left = 466
      Top = 2
      Width = 23
      Height = 22
      Flat = True
      Caption = '><'
      Hint = 'Shrink To Fit Page Width'
      AllowAllUp = True
      GroupIndex = 1
      OnClick = tbShrinkToFitClick
    end
    object sbClose: TSpeedButton
      Left = 680
      Top = 2
      Width = 60
      Height = 22
      Anchors = [akTop, akRight]
      Flat = True
      Caption = '&Close'
      Hint = 'Close'
      OnClick = DoCloseCommand
    end
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 494
    Width = 743
    Height = 19
    Align = alBottom
    SimplePanel = True
  end
  object frPreview: TfrPreview
    Left = 0
    Top = 29
    Width = 743
    Height = 465
    Align = alClient
    PopupMenu = pmScale
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Save1: TMenuItem
        Caption = '&Save As'
        OnClick = DoSaveCommand
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object Print1: TMenuItem
        Caption = '&Print'
        OnClick = DoPrintCommand
      end
      object PrintSetup1: TMenuItem
        Caption = 'Print Set&up...'
        OnClick = tbPrintSetupClick
      end
      object PageSetup1: TMenuItem
        Caption = 'P&age Setup'
        Visible = False
        OnClick = tbPageSetupClick
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object Close1: TMenuItem
        Caption = '&Close'
        OnClick = DoCloseCommand
      end
    end
    object Search1: TMenuItem
      Caption = '&Search'
      object Find1: TMenuItem
        Caption = '&Find'
        OnClick = DoFind
      end
      object N3: TMenuItem
        Caption = '-'
      end
      object GoTo1: TMenuItem
        Caption = 'Go To...'
        object FirstPage1: TMenuItem
          Caption = '&First Page'
          Tag = -2
          OnClick = DoPageStep
        end
        object PreviousPage1: TMenuItem
          Caption = 'P&revious Page'
          Tag = -1
          OnClick = DoPageStep
        end
        object N4: TMenuItem
          Caption = '-'
        end
        object NextPage1: TMenuItem
          Caption = '&Next Page'
          Tag = 1
          OnClick = DoPageStep
        end
        object LastPage1: TMenuItem
          Caption = '&Last Page'
          Tag = 2
          OnClick = DoPageStep
        end
      end
    end
    object View1: TMenuItem
      Caption = '&View'
      object Zoom1: TMenuItem
        Caption = 'Zoom...'
        object ZoomIn1: TMenuItem
          Caption = 'Zoom &In'
          OnClick = ZoomIn1Click
        end
        object ZoomOut1: TMenuItem
          Caption = 'Zoo&m Out'
          OnClick = ZoomOut1Click
        end
        object N5: TMenuItem
          Caption = '-'
        end
        object FitinWindow1: TMenuItem
          Caption = 'Fit in Win&dow'
          OnClick = DoFitInWindow
        end
        object ActualSize1: TMenuItem
          Caption = 'Act&ual Size'
          OnClick = DoActualSize
        end
        object FitWidth1: TMenuItem
          Caption = '&Fit Width'
          OnClick = DoFitWidth
        end
      end
      object ViewDiv1: TMenuItem
        Caption = '-'
        Visible = False
      end
      object FontSize1: TMenuItem
        Caption = 'Font Size'
        Visible = False
        object Largest1: TMenuItem
          Caption = 'Largest'
          Tag = 2
          GroupIndex = 1
          RadioItem = True
          OnClick = DoFontSize
        end
        object Larger1: TMenuItem
          Caption = 'Larger'
          Tag = 1
          GroupIndex = 1
          RadioItem = True
          OnClick = DoFontSize
        end
        object Normal1: TMenuItem
          Caption = 'Normal'
          Tag = 0
          Checked = True
          GroupIndex = 1
          RadioItem = True
          OnClick = DoFontSize
        end
        object Smaller1: TMenuItem
          Caption = 'Smaller'
          Tag = -1
          GroupIndex = 1
          RadioItem = True
          OnClick = DoFontSize
        end
        object Smallest1: TMenuItem
          Caption = 'Smallest'
          Tag = -2
          GroupIndex = 1
          RadioItem = True
          OnClick = DoFontSize
        end
      end
      object ShrinkToFit1: TMenuItem
        Caption = 'Shrink To Fit'
        Visible = False
        OnClick = ShrinkToFit1Click
      end
    end
  end
  object pmScale: TPopupMenu
    object N4001: TMenuItem
      Caption = '400%'
      Tag = 400
      OnClick = DoSelectScale
    end
    object N2001: TMenuItem
      Caption = '200%'
      Tag = 200
      OnClick = DoSelectScale
    end
    object N1501: TMenuItem
      Caption = '150%'
      Tag = 150
      OnClick = DoSelectScale
    end
    object N1001: TMenuItem
      Caption = '100%'
      Tag = 100
      Checked = True
      OnClick = DoSelectScale
    end
    object N751: TMenuItem
      Caption = '75%'
      Tag = 75
      OnClick = DoSelectScale
    end
    object N501: TMenuItem
      Caption = '50%'
      Tag = 50
      OnClick = DoSelectScale
    end
    object N251: TMenuItem
      Caption = '25%'
      Tag = 25
      OnClick = DoSelectScale
    end
    object N121: TMenuItem
      Caption = '12%'
      Tag = 12
      OnClick = DoSelectScale
    end
    object N6: TMenuItem
      Caption = '-'
      Tag = 0
    end
    object FitWindow1: TMenuItem
      Caption = 'Fit In Window'
      Tag = -1
      OnClick = DoFitInWindow
    end
    object ActualSize2: TMenuItem
      Caption = 'Actual Size'
      Tag = 100
      OnClick = DoActualSize
    end
    object FitWidth2: TMenuItem
      Caption = 'Fit Width'
      Tag = -2
      OnClick = DoFitWidth
    end
  end
end
