#pragma once

// The version of the chain that turns a photo into stored face descriptors: detector,
// landmark square, crop, embedding network and calibration. Descriptors of two versions
// are not comparable, so scan data made by another version is analysed again in full.
// Raise it whenever any link of that chain changes what a face's descriptor would be.
inline constexpr int kFaceDescriptorVersion = 3;

// The version of scan data that carries no record of its own: everything stored before
// the version was recorded.
inline constexpr int kUnrecordedFaceDescriptorVersion = 1;
