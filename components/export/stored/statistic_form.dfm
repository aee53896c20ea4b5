object StatisticForm: TStatisticForm
  BorderIcons = [biSystemMenu]
  Caption = 'ZervaCube components information'
  ClientHeight = 340
  ClientWidth = 520
  Color = -2147483633
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poDesktopCenter
  PixelsPerInch = 96
  object btnClose: TButton
    Left = -100
    Top = 0
    Width = 75
    Height = 25
    Cancel = True
    Default = True
    ModalResult = 1
    TabStop = False
  end
  object pnlButtons: TPanel
    Left = 0
    Top = 305
    Width = 520
    Height = 35
    Align = alBottom
    BevelInner = bvNone
    BevelOuter = bvNone
    object btnOutView: TButton
      Left = 5
      Top = 5
      Width = 75
      Height = 25
      Caption = 'Out view'
      OnClick = OnOutViewClick
    end
    object btnSaveToCsv: TButton
      Left = 85
      Top = 5
      Width = 75
      Height = 25
      Caption = 'Save to CSV'
      OnClick = OnSaveToCsvClick
    end
  end
  object memInfo: TMemo
    Left = 0
    Top = 0
    Width = 520
    Height = 305
    Align = alClient
    Color = -2147483633
    ReadOnly = True
    ScrollBars = ssBoth
    WantReturns = False
    WantTabs = False
  end
end
