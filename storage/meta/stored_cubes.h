// Stored cubes for the cube component: RegisterStoredCubes installs the
// storage layer's reader and writer, through which TZervaCube::LoadCube
// and TZervaCube::SaveCube read and write micro cubes (a temporary
// TZervaMicroCube does the work). A program that uses TZervaMicroCube has
// them installed already; one that only uses the cube component calls it
// once at start-up. Main thread only.
#pragma once

void RegisterStoredCubes();
