#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

// Two identical interfaces offer ports of the same name. The names in the order the system
// lists them, the second of a name and later ones numbered " (2)", " (3)", …, so that each
// can be shown, remembered and chosen by name alone; a number that another device's own name
// already has is passed over.

namespace midi {

inline std::vector<std::string> numberedNames(const std::vector<std::string>& names) {
    std::set<std::string> taken(names.begin(), names.end());
    std::map<std::string, int> seen;
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const std::string& name : names) {
        int& number = seen[name];
        if (++number == 1) {
            result.push_back(name);
            continue;
        }
        std::string numbered;
        do numbered = name + " (" + std::to_string(number++) + ")";
        while (taken.count(numbered));
        --number;
        taken.insert(numbered);
        result.push_back(numbered);
    }
    return result;
}

}  // namespace midi
