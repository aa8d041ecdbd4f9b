#include "tools/vxmsim/model/models.h"

namespace yrk::sim
{

const ModelInfo* FindModel(const std::string& name)
{
    static const ModelInfo kModels[] = {
        // Options 0..23 are features; on the VXM360 bits 24..27 count the power
        // channels and bits 28..31 twice the DSP boards.
        {"VXM12", 1, 1, 99378.882813, 0x00000003u, 1},
        {"VXM240", 4, 2, 49342.105469, 0x0000001Fu, 13},
        {"VXM360", 8, 4, 3000000.0, 0x0000007Fu | (8u << 24) | (4u << 28), 15},
    };
    for (const auto& model : kModels)
        if (model.name == name)
            return &model;
    return nullptr;
}

} // namespace yrk::sim
