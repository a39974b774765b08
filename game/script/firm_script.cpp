// The restaurant script of a computer company's firm: read from the
// firm-script archive, written into the firm and released with it. The
// script is the rules' own, so the firm reaches it from here.
#include <cstdio>

#include "game/business/firm.h"
#include "game/script/keyword_script.h"

void Firm::attach_script(const char* script_name, bool apply) {
    release_script();
    restaurant_script = new AiRestaurantScript;
    script_handle = 1;
    // An empty name (one too long to have been kept) has no text to read.
    if (script_name && script_name[0]) {
        char file_name[AiRestaurantScript::kMaxLine + 1];
        std::snprintf(file_name, sizeof file_name, "%s.TXT", script_name);
        restaurant_script->load(file_name);
    }
    if (apply) restaurant_script->apply(*this);
}

void Firm::release_script() {
    delete restaurant_script;
    restaurant_script = nullptr;
    script_handle = 0;
}

const char* Firm::get_script_name() const { return restaurant_script ? restaurant_script->name : ""; }
