object framePropBase: TframePropBase
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  TabOrder = 0
end
