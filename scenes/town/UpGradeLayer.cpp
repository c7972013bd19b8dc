#include "scenes/town/UpGradeLayer.h"

int UpGradeLayer::m_tagBuild = 0;
int UpGradeLayer::m_tagSence = 0;

UpGradeLayer* UpGradeLayer::createUpGrade(int kind) {
    UpGradeLayer* w = engine::createWith<UpGradeLayer>();
    if (!w) return nullptr;
    w->kind_ = kind;
    // Every popup starts with no feature announced.
    m_tagBuild = 0;
    return w;
}
