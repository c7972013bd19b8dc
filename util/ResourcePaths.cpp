#include "util/ResourcePaths.h"

#include "util/GlobalEntity.h"

namespace res {

namespace {

const std::vector<std::string>& joined() {
    // Built on first use, so it is complete before any global's constructor can read it.
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        t.reserve(static_cast<size_t>(detail::Id::Count));
        for (const Path* p : all()) t.push_back(GlobalEntity::MergePath(p->dir(), p->file()));
        return t;
    }();
    return table;
}

}  // namespace

const std::string& Path::str() const { return joined()[static_cast<size_t>(index_)]; }

const std::vector<const Path*>& all() {
    static const std::vector<const Path*> list = {
#define RES_PATH(id, dir, file) &id,
#define RES_TEXT(id, text) &id,
#include "util/ResourcePaths.inc"
#undef RES_PATH
#undef RES_TEXT
    };
    return list;
}

}  // namespace res
