/*
 * Scans one template table front to back and returns the first entry whose name matches exactly,
 * or null.
 */
#include "resources/template_search.h"

#include <cstring>

const DialogTemplate* findTemplateIn(std::span<const DialogTemplate> templates, const char* name) {
    for (const DialogTemplate& dialogTemplate : templates) {
        if (std::strcmp(dialogTemplate.name, name) == 0) return &dialogTemplate;
    }
    return nullptr;
}
