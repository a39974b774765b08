// A staff record's model class, read from the model tables alone, so it
// stands with the tables beside the staff record it reads.
#include "game/res/model_res.h"
#include "game/res/staff_res.h"

i32 staff_model_class(const StaffInfo& s) {
    if (!s.head_model) {
        const ModelUnique* m = model_res.unique(s.body_model);
        return m ? m->model_class : 0;
    }
    const ModelBody* b = model_res.body(s.body_model);
    return b ? b->model_class : 0;
}
