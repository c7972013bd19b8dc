#pragma once
// Progress of a load or a download, posted with "download" and "event_update".
#include <cstddef>
#include <cstdint>

#include "engine/Ref.h"

class LoadStruct : public engine::Ref {
public:
    LoadStruct() = default;
    LoadStruct(int32_t total, int32_t done) : total(total), done(done) {}

    int32_t total = 0;  // files to load; 0 for "download"
    int32_t done = 0;   // files loaded; for "download" the bytes of the block just written
};
