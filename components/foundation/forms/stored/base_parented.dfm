object frmBaseParented: TfrmBaseParented
  Left = 275
  Top = 107
  Width = 432
  Height = 303
  Caption = 'frmBaseParented'
  Color = -2147483633
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
end
