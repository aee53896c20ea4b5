object frmZervaAbout: TfrmZervaAbout
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'About'
  ClientHeight = 190
  ClientWidth = 361
  Color = -2147483633
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poScreenCenter
  PixelsPerInch = 96
  object CtlImage: TSpeedButton
    Left = 8
    Top = 8
    Width = 56
    Height = 56
    Cursor = -21
    Flat = True
    OnClick = lblURLClick
  end
  object lblVersion: TLabel
    Left = 72
    Top = 14
    Caption = 'ZervaCube'
    Font.Height = -15
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object DescLbl: TLabel
    Left = 72
    Top = 40
    Caption = 'libzerva_foundation.a'
  end
  object lblURL: TLabel
    Left = 72
    Top = 60
    Cursor = -21
    Caption = 'https://zervacube.example.org'
    Font.Color = clHighlight
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
    OnClick = lblURLClick
  end
  object CopyrightLbl: TLabel
    Left = 10
    Top = 110
    Width = 340
    Height = 30
    Alignment = taCenter
    AutoSize = False
    WordWrap = True
  end
  object pnlBottom: TPanel
    Left = 0
    Top = 156
    Width = 361
    Height = 34
    Align = alBottom
    BevelOuter = bvNone
    OnResize = pnlBottomResize
    object btnOK: TButton
      Left = 143
      Top = 4
      Width = 75
      Height = 25
      Cancel = True
      Caption = 'Close'
      Default = True
      ModalResult = 1
    end
  end
end
