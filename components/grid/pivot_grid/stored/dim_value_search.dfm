object frmSearchDimValue: TfrmSearchDimValue
  BorderStyle = bsDialog
  Caption = 'Search dimension value'
  ClientHeight = 141
  ClientWidth = 321
  Color = -2147483633
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object pnlClient: TPanel
    Left = 0
    Top = 0
    Width = 321
    Height = 113
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 0
    object pnlDimension: TPanel
      Left = 0
      Top = 0
      Width = 321
      Height = 30
      Align = alTop
      BevelOuter = bvNone
      TabOrder = 0
      object lblDimension: TLabel
        Left = 7
        Top = 8
        Width = 84
        Height = 13
        AutoSize = False
        Caption = 'Dimension'
      end
      object cbDimension: TComboBox
        Left = 100
        Top = 6
        Width = 214
        Height = 21
        Style = csDropDownList
        Anchors = [akLeft, akTop, akRight]
        TabOrder = 0
        OnChange = cbDimensionChange
      end
    end
    object pnlValues: TPanel
      Left = 0
      Top = 30
      Width = 321
      Height = 83
      Align = alClient
      BevelOuter = bvNone
      TabOrder = 1
      object lblWildcard: TLabel
        Left = 7
        Top = 5
        Width = 84
        Height = 13
        AutoSize = False
        Caption = 'Text'
      end
      object edWildcard: TComboBox
        Left = 100
        Top = 1
        Width = 214
        Height = 21
        Anchors = [akLeft, akTop, akRight]
        TabOrder = 0
        OnChange = cbOptionsChange
      end
      object gbOptions: TGroupBox
        Left = 7
        Top = 24
        Width = 307
        Height = 55
        Anchors = [akLeft, akTop, akRight]
        Caption = 'Options'
        TabOrder = 1
        object cbCaseSensitive: TCheckBox
          Left = 7
          Top = 15
          Width = 175
          Height = 17
          Anchors = [akLeft, akTop, akRight]
          Caption = 'Match case'
          TabOrder = 0
          OnClick = cbOptionsChange
        end
        object cbUseWildcard: TCheckBox
          Left = 7
          Top = 34
          Width = 175
          Height = 17
          Anchors = [akLeft, akTop, akRight]
          Caption = 'Use wildcard'
          TabOrder = 1
          OnClick = cbOptionsChange
        end
        object rbForward: TRadioButton
          Left = 190
          Top = 15
          Width = 108
          Height = 17
          Anchors = [akLeft, akTop, akRight]
          Caption = 'Forward'
          Checked = True
          TabOrder = 2
          TabStop = True
          OnClick = cbOptionsChange
        end
        object rbBackward: TRadioButton
          Left = 190
          Top = 34
          Width = 108
          Height = 17
          Anchors = [akLeft, akTop, akRight]
          Caption = 'Backward'
          TabOrder = 3
          OnClick = cbOptionsChange
        end
      end
    end
  end
  object pnlBottom: TPanel
    Left = 0
    Top = 113
    Width = 321
    Height = 28
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object pnlButtons: TPanel
      Left = 154
      Top = 0
      Width = 167
      Height = 28
      Align = alRight
      BevelOuter = bvNone
      TabOrder = 0
      object btnSearch: TButton
        Left = 3
        Top = 1
        Width = 75
        Height = 25
        Caption = 'Search'
        Default = True
        TabOrder = 0
        OnClick = btnSearchClick
      end
      object btnClose: TButton
        Left = 85
        Top = 1
        Width = 75
        Height = 25
        Cancel = True
        Caption = 'Close'
        ModalResult = 2
        TabOrder = 1
      end
    end
  end
end
