inherited AppearanceEditorFrame: TAppearanceEditorFrame
  Width = 262
  Height = 323
  Constraints.MinHeight = 323
  Constraints.MinWidth = 262
end
