/*
 * Looks a model up by its exact name in a fixed table; a null result means the name is unknown.
 */
#include "tools/vxmsim/models.h"

namespace yrk::sim
{

const ModelInfo* FindModel(const std::string& name)
{
    static const ModelInfo kModels[] = {
        {"VXM12", 1, 1, 99378.882813},
        {"VXM240", 4, 2, 49342.105469},
        {"VXM360", 8, 4, 3000000.0},
    };
    for (const auto& model : kModels)
        if (model.name == name)
            return &model;
    return nullptr;
}

} // namespace yrk::sim
