// TView3DOptions: the viewing angles of a 3D chart. Stored only: charts are
// drawn flat.
#pragma once

#include "platform/chart/chart_persistent.h"

// Integer setters are defined out of line because they check ranges; the getters just return the
// fields.
class TView3DOptions : public TChartPersistent {
  ZERVA_CLASS(TView3DOptions, TChartPersistent)

  explicit TView3DOptions(TPersistent* owner = nullptr) : TChartPersistent(owner) {}

  // Degrees, 0..360.
  int Elevation() const { return elevation_; }
  void SetElevation(int degrees);
  // Pixels, -10000..10000.
  int HorizOffset() const { return horiz_offset_; }
  void SetHorizOffset(int pixels);
  bool Orthogonal() const { return orthogonal_; }
  // Either value is valid, so this setter needs no range check.
  void SetOrthogonal(bool orthogonal) { orthogonal_ = orthogonal; }
  // 0..100.
  int Perspective() const { return perspective_; }
  void SetPerspective(int percent);
  // Degrees, 0..360.
  int Rotation() const { return rotation_; }
  void SetRotation(int degrees);
  // Pixels, -10000..10000, as for HorizOffset.
  int VertOffset() const { return vert_offset_; }
  void SetVertOffset(int pixels);
  // Percent, 1..10000.
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);

 private:
  // Initial values bypass the setters' checks, so each must lie within its range by itself. Angles
  // have no negative form: -15 degrees is given as 345 (360 - 15).
  int elevation_ = 345;
  int horiz_offset_ = 0;
  bool orthogonal_ = true;
  int perspective_ = 15;
  int rotation_ = 345;
  int vert_offset_ = 0;
  int zoom_ = 100;
};
