#pragma once
// The sample data set: readable sources under data/src turned into the folder
// tree the game reads (RESOURCE/..., later MAP/, CITY/, TEXTURE/ ...).
#include <string>

namespace datagen {

// Builds the whole sample set from `src` into `out` (created when missing).
// Output is deterministic: the same sources give the same bytes.
void sample_all(const std::string& src, const std::string& out);

// The sample models and animations into MODEL/ and ANIM/.
void sample_models(const std::string& src, const std::string& out);
// The box models of data/src/models/pack as the records of MODEL/PACKS/PROPS.RES.
void sample_model_pack(const std::string& src, const std::string& out);
// Every model of one box-model source (data/src/models/furniture.txt and
// the like) into its folder under MODEL/, with its textures.
void sample_box_models(const std::string& path, const std::string& out);
// A static model of boxes (the source format of data/src/models/chair.txt) as one ".SMO" file.
void sample_box_model(const std::string& source, const std::string& out_file);
// The city maps of data/src/maps into MAP/, their decor models into ITEM/DECOR/.
void sample_city_maps(const std::string& src, const std::string& out);
// The facade atlas of the building meshes, drawn from the colours listed in `list`.
void sample_facade_atlas(const std::string& list, const std::string& out_file);
// The item footprints of data/src/items/layouts.txt as RESOURCE/ITEMLAYOUT.RES.
void sample_item_layouts(const std::string& src, const std::string& out);
// The wave archive, the tutorial voice packs and the MUSIC folder.
void sample_sounds(const std::string& src_dir, const std::string& out_dir);
// The two-second test movie MOVIE/TEST.WMV and the screen recorder's
// profile "320x240.prx", both made by the movie writer.
void sample_movies(const std::string& out_dir);

}  // namespace datagen
