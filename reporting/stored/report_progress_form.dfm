object ReportProgressForm: TReportProgressForm
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Preparing report'
  ClientHeight = 85
  ClientWidth = 140
  Color = -2147483633
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poOwnerFormCenter
  PixelsPerInch = 96
  OnClose = FormClose
  object Label1: TLabel
    Left = 13
    Top = 16
    Width = 113
    Height = 17
    AutoSize = False
  end
  object BitBtn1: TBitBtn
    Left = 25
    Top = 56
    Width = 89
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    NumGlyphs = 2
    TabOrder = 0
    OnClick = BitBtn1Click
  end
end
