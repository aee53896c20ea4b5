object RuleEditorFrame: TRuleEditorFrame
  Left = 0
  Top = 0
  Width = 323
  Height = 323
  TabOrder = 0
  Visible = False
  object Label2: TLabel
    Left = 8
    Top = 6
    Caption = 'Condition type'
  end
  object Label1: TLabel
    Left = 8
    Top = 208
    Caption = 'Style'
  end
  object cbConditionType: TComboBox
    Left = 8
    Top = 22
    Width = 305
    Height = 21
    Style = csDropDownList
    TabOrder = 0
    OnChange = ConditionTypeChange
  end
  object ConditionPanel: TPanel
    Left = 8
    Top = 50
    Width = 305
    Height = 150
    BevelOuter = bvNone
    TabOrder = 1
  end
  object cbStyleName: TComboBox
    Left = 8
    Top = 224
    Width = 305
    Height = 21
    Style = csDropDownList
    TabOrder = 2
    OnChange = StyleNameChange
  end
  object StyleTestPanel: TPanel
    Left = 8
    Top = 253
    Width = 305
    Height = 30
    BevelOuter = bvLowered
    TabOrder = 3
  end
  object bnTest: TButton
    Left = 8
    Top = 291
    Width = 90
    Height = 25
    Caption = '&Test'
    TabOrder = 4
    OnClick = bnTestClick
  end
  object bnRevert: TButton
    Left = 128
    Top = 291
    Width = 90
    Height = 25
    Cancel = True
    Caption = '&Revert'
    TabOrder = 5
    OnClick = bnRevertClick
  end
  object bnSave: TButton
    Left = 223
    Top = 291
    Width = 90
    Height = 25
    Caption = '&Save'
    TabOrder = 6
    OnClick = bnSaveClick
  end
end
