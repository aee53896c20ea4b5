object frmPageContainer: TfrmPageContainer
  Width = 597
  Height = 366
  Caption = 'frmPageContainer'
  Position = poScreenCenter
  object pnlClient: TPanel
    Left = 0
    Top = 0
    Width = 589
    Height = 298
    Align = alClient
    BevelOuter = bvNone
    BevelInner = bvLowered
    BorderWidth = 3
    TabOrder = 0
    object PropertyPages: TPageControl
      Left = 5
      Top = 5
      Width = 579
      Height = 288
      Align = alClient
      TabOrder = 0
      OnChange = PropertyPagesChange
      OnChanging = PropertyPagesChanging
    end
  end
  object pnlBottom: TPanel
    Left = 0
    Top = 298
    Width = 589
    Height = 34
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object pnlBtmRight: TPanel
      Left = 309
      Top = 0
      Width = 280
      Height = 34
      Align = alRight
      BevelOuter = bvNone
      TabOrder = 0
      object btnOK: TButton
        Left = 4
        Top = 5
        Width = 85
        Height = 25
        Caption = '&OK'
        ModalResult = 1
        TabOrder = 0
        OnClick = btnOKClick
      end
      object btnCancel: TButton
        Left = 95
        Top = 5
        Width = 85
        Height = 25
        Cancel = True
        Caption = 'Cancel'
        ModalResult = 2
        TabOrder = 1
      end
      object btnApply: TButton
        Left = 186
        Top = 5
        Width = 85
        Height = 25
        Caption = '&Apply'
        Default = True
        TabOrder = 2
        OnClick = btnApplyClick
      end
    end
  end
end
