object TZervaBaseFrame: TZervaBaseFrame
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  TabOrder = 0
  TabStop = True
end
