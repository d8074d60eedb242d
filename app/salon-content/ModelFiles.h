// The model files `salon-content generate` writes: the customer (Role/Role0.glb with its
// controllers and clip events) and the room (Room/Room0.glb).
#pragma once

#include <string>
#include <vector>

struct GeneratedFile {
    std::string path;  // below the content root
    std::string bytes;
};

// Appends every model file to `out`; false (with the reason) when one cannot be made.
bool MakeModelFiles(std::vector<GeneratedFile>& out, std::string* error);
