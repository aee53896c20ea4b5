object ConditionPartEditor: TConditionPartEditor
  Left = 0
  Top = 0
  Width = 305
  Height = 150
  TabOrder = 0
end
