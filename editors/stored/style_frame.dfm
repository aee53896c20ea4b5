object frameStyle: TframeStyle
  Left = 0
  Top = 0
  Width = 317
  Height = 203
  Constraints.MinWidth = 265
  TabOrder = 0
  object pnlBorder: TPanel
    Left = 0
    Top = 0
    Width = 317
    Height = 203
    Align = alClient
    BevelOuter = bvNone
    BorderWidth = 3
    TabOrder = 0
    object pnlClient: TPanel
      Left = 3
      Top = 3
      Width = 311
      Height = 197
      Align = alClient
      BevelOuter = bvNone
      Constraints.MinWidth = 310
      TabOrder = 0
      object cbEnableFontColor: TCheckBox
        Left = 6
        Top = 8
        Width = 121
        Height = 17
        Hint = 'Enable Font Color in the style'
        Caption = 'Font Color'
        ShowHint = True
        TabOrder = 0
        OnClick = EnablePropClick
      end
      object cbFontColor: TComboBox
        Left = 128
        Top = 6
        Width = 150
        Height = 21
        Style = csDropDownList
        DropDownCount = 12
        TabOrder = 1
        OnChange = cbFontColorChange
        OnKeyDown = cbFontColorKeyDown
      end
      object btnFontColor: TButton
        Left = 280
        Top = 6
        Width = 23
        Height = 21
        Caption = '···'
        TabOrder = 2
        OnClick = btnColorClick
      end
      object cbEnableFontFamily: TCheckBox
        Left = 6
        Top = 32
        Width = 121
        Height = 17
        Hint = 'Enable Font Family in the style'
        Caption = 'Font Family'
        ShowHint = True
        TabOrder = 3
        OnClick = EnablePropClick
      end
      object cbFontFamily: TComboBox
        Left = 128
        Top = 30
        Width = 175
        Height = 21
        Style = csDropDownList
        DropDownCount = 12
        Sorted = True
        TabOrder = 4
        OnChange = cbFontFamilyChange
      end
      object cbEnableFontSize: TCheckBox
        Left = 6
        Top = 56
        Width = 121
        Height = 17
        Hint = 'Enable Font Size in the style'
        Caption = 'Font Size'
        ShowHint = True
        TabOrder = 5
        OnClick = EnablePropClick
      end
      object cbFontSize: TComboBox
        Left = 128
        Top = 54
        Width = 60
        Height = 21
        Style = csDropDownList
        TabOrder = 6
        OnChange = cbFontSizeChange
      end
      object cbEnableFontCharset: TCheckBox
        Left = 6
        Top = 80
        Width = 121
        Height = 17
        Hint = 'Enable Font Charset in the style'
        Caption = 'Font Charset'
        ShowHint = True
        TabOrder = 7
        OnClick = EnablePropClick
      end
      object cbFontCharset: TComboBox
        Left = 128
        Top = 78
        Width = 175
        Height = 21
        Style = csDropDownList
        DropDownCount = 12
        TabOrder = 8
        OnChange = cbFontCharsetChange
      end
      object cbEnableFontStyle: TCheckBox
        Left = 6
        Top = 104
        Width = 121
        Height = 17
        Hint = 'Enable Font Style in the style'
        Caption = 'Font Style'
        ShowHint = True
        TabOrder = 9
        OnClick = EnablePropClick
      end
      object btnBoldFontStyle: TSpeedButton
        Tag = 0
        Left = 128
        Top = 102
        Width = 23
        Height = 22
        AllowAllUp = True
        GroupIndex = 10
        Caption = 'B'
        Font.Style = [fsBold]
        ParentFont = False
        OnClick = btnBoldFontStyleClick
      end
      object btnItalicFontStyle: TSpeedButton
        Tag = 1
        Left = 153
        Top = 102
        Width = 23
        Height = 22
        AllowAllUp = True
        GroupIndex = 11
        Caption = 'I'
        Font.Style = [fsItalic]
        ParentFont = False
        OnClick = btnBoldFontStyleClick
      end
      object btnUnderlineFontStyle: TSpeedButton
        Tag = 2
        Left = 178
        Top = 102
        Width = 23
        Height = 22
        AllowAllUp = True
        GroupIndex = 12
        Caption = 'U'
        Font.Style = [fsUnderline]
        ParentFont = False
        OnClick = btnBoldFontStyleClick
      end
      object btnStrikeOutFontStyle: TSpeedButton
        Tag = 3
        Left = 203
        Top = 102
        Width = 23
        Height = 22
        AllowAllUp = True
        GroupIndex = 13
        Caption = 'SO'
        Font.Style = [fsStrikeOut]
        ParentFont = False
        OnClick = btnBoldFontStyleClick
      end
      object cbEnableAlignment: TCheckBox
        Left = 6
        Top = 128
        Width = 121
        Height = 17
        Hint = 'Enable Alignment in the style'
        Caption = 'Alignment'
        ShowHint = True
        TabOrder = 10
        OnClick = EnablePropClick
      end
      object btnLeftAlignment: TSpeedButton
        Tag = 0
        Left = 128
        Top = 126
        Width = 48
        Height = 22
        GroupIndex = 1
        Caption = 'Left'
        OnClick = btnRightAlignmentClick
      end
      object btnRightAlignment: TSpeedButton
        Tag = 1
        Left = 228
        Top = 126
        Width = 48
        Height = 22
        GroupIndex = 1
        Caption = 'Right'
        OnClick = btnRightAlignmentClick
      end
      object btnCenterAlignment: TSpeedButton
        Tag = 2
        Left = 178
        Top = 126
        Width = 48
        Height = 22
        GroupIndex = 1
        Caption = 'Center'
        OnClick = btnRightAlignmentClick
      end
      object cbEnableBkColor: TCheckBox
        Left = 6
        Top = 152
        Width = 121
        Height = 17
        Hint = 'Enable Background Color in the style'
        Caption = 'Background Color'
        ShowHint = True
        TabOrder = 11
        OnClick = EnablePropClick
      end
      object cbBkColor: TComboBox
        Left = 128
        Top = 150
        Width = 150
        Height = 21
        Style = csDropDownList
        DropDownCount = 12
        TabOrder = 12
        OnChange = cbBkColorChange
        OnKeyDown = cbBkColorKeyDown
      end
      object btnBkColor: TButton
        Left = 280
        Top = 150
        Width = 23
        Height = 21
        Caption = '···'
        TabOrder = 13
        OnClick = btnColorClick
      end
      object cbEnableFormat: TCheckBox
        Left = 6
        Top = 176
        Width = 121
        Height = 17
        Hint = 'Enable Format in the style'
        Caption = 'Format'
        ShowHint = True
        TabOrder = 14
        OnClick = EnablePropClick
      end
      object edFormat: TEdit
        Left = 128
        Top = 174
        Width = 175
        Height = 21
        TabOrder = 15
        OnChange = edFormatChange
      end
    end
  end
  object ColorDlg: TColorDialog
  end
end
