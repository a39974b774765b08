#pragma once
// The occupiers that stand above the city's own floor: restaurants and
// place buildings on its plots. The occupier array's adders and removers of
// them are here (occupier_firms.cpp), and so are the world hooks' answers
// about them (game/city/world_hooks.h): a map's firms and places, a firm
// rebuilt in place, what a firm and a place building leave behind.
#include "engine/base/types.h"

class City;
class Firm;
class MapItemInfoFirm;
class MapItemInfoPlace;
class PlaceBuilding;
struct FirmSettings;
struct ObjectPoint;

// A restaurant of the map: its storeys count as one from the street up,
// its company is the player's (1) or the computer's (2). Its occupier id.
i32 add_map_firm(City& city, const ObjectPoint& at, float angle, const MapItemInfoFirm& info);
// A place building of the map, with its place when the map names one.
i32 add_map_place(City& city, const ObjectPoint& at, float angle, const MapItemInfoPlace& info);
// OccupierArray::rebuild_firm.
i32 rebuild_firm_in_place(i32 id, i16 building_record, const FirmSettings& settings);
// Deletes the building's actor; whether it covers city cells.
bool release_place_building(PlaceBuilding& building);
// The firm leaves the firm array and its company's list.
void release_firm(Firm& firm);
