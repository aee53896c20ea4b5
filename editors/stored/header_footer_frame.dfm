object frameFooter: TframeFooter
  Left = 0
  Top = 0
  Width = 607
  Height = 264
  Constraints.MinHeight = 264
  Constraints.MinWidth = 440
  TabOrder = 0
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 607
    Height = 61
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object Label1: TLabel
      Left = 165
      Top = 11
      Caption = 'Height'
    end
    object lblBkColor: TLabel
      Left = 165
      Top = 37
      Caption = 'Background Color'
    end
    object Bevel1: TBevel
      Left = 4
      Top = 58
      Width = 599
      Height = 2
      Shape = bsTopLine
      Visible = False
    end
    object cbVisible: TCheckBox
      Left = 8
      Top = 8
      Width = 150
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Visible'
      TabOrder = 0
      OnClick = SettingsChanged
    end
    object cbUseOnExport: TCheckBox
      Left = 8
      Top = 34
      Width = 150
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Use On Export'
      TabOrder = 1
      OnClick = SettingsChanged
    end
    object edHeight: TEdit
      Left = 275
      Top = 7
      Width = 49
      Height = 21
      TabOrder = 2
      Text = '-1'
      OnChange = SettingsChanged
    end
    object udHeight: TUpDown
      Left = 324
      Top = 7
      Width = 16
      Height = 21
      Associate = edHeight
      Max = 200
      Min = -1
      Position = -1
      TabOrder = 3
    end
    object cbBkColor: TComboBox
      Left = 275
      Top = 33
      Width = 125
      Height = 21
      Style = csDropDownList
      TabOrder = 4
      OnChange = cbBkColorChange
      OnKeyPress = cbBkColorKeyPress
    end
    object bnBkColor: TButton
      Left = 402
      Top = 33
      Width = 23
      Height = 21
      Caption = '···'
      TabOrder = 5
      OnClick = edBkColorButtonClick
    end
    object gbAboveTitle: TGroupBox
      Left = 440
      Top = 2
      Width = 157
      Height = 55
      Caption = ' Place Header '
      Enabled = False
      TabOrder = 6
      Visible = False
      object rbAbove: TRadioButton
        Left = 12
        Top = 16
        Width = 130
        Height = 17
        Caption = 'Above Title'
        TabOrder = 0
        OnClick = SettingsChanged
      end
      object rbBelow: TRadioButton
        Left = 12
        Top = 34
        Width = 130
        Height = 17
        Caption = 'Below Title'
        TabOrder = 1
        OnClick = SettingsChanged
      end
    end
  end
  object ColorDlg: TColorDialog
  end
end
