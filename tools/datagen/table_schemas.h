#pragma once
// Column specs of the game-set tables, as the first line of their sample
// sources (data/src/sets/<SET>/<TABLE>.csv) gives them and as the tests build
// their fixtures. The widths place every field at the offset its reader takes
// it from; columns a reader does not read keep those offsets in place.
namespace datagen {

// ROOM: code 0-7, name 8-32, a note 33-82 (not read), three values at 83, 88
// and 93, a fourth at 98.
constexpr const char* kRoomColumns = "CODE:C:8,NAME:C:25,NOTE:C:50,VALUE_A:N:5,VALUE_B:N:5,VALUE_C:N:5,VALUE_D:N:2";

// ANIMATE: set kind 0-7, set name 8-27, custom-appearance flag 28, keep flag
// 29, a note 30-49 (not read), then 25 further file names of 20 characters.
constexpr const char* kAnimateColumns =
    "KIND:C:8,NAME:C:20,CUSTOM:C:1,KEEP:C:1,NOTE:C:20,FILE1:C:20,FILE2:C:20,FILE3:C:20,FILE4:C:20,FILE5:C:20,FILE6:C:"
    "20,FILE7:C:20,FILE8:C:20,FILE9:C:20,FILE10:C:20,FILE11:C:20,FILE12:C:20,FILE13:C:20,FILE14:C:20,FILE15:C:20,"
    "FILE16:C:20,FILE17:C:20,FILE18:C:20,FILE19:C:20,FILE20:C:20,FILE21:C:20,FILE22:C:20,FILE23:C:20,FILE24:C:20,"
    "FILE25:C:20";

// M_CLASS: name 0-19, gender letter 20, two letters 21 and 22, animation
// record name 23-42, custom-appearance animation record name 43-62.
constexpr const char* kModelClassColumns = "NAME:C:20,GENDER:C:1,LETTER1:C:1,LETTER2:C:1,ANIM:C:20,CUSTOMANIM:C:20";
// M_TEX: name 0-19, part 20-27, texture file 28-47, code 48-50.
constexpr const char* kModelTexColumns = "NAME:C:20,PART:C:8,FILE:C:20,CODE:C:3";
// M_UNIQ: class 0-19, job 20-27, model 28-47, idle letter 48, heavy flag 49,
// action names at 50 and 70, seconds at 90-93, a third action name at 94.
constexpr const char* kModelUniqueColumns =
    "CLASS:C:20,JOB:C:8,MODEL:C:20,IDLE:C:1,HEAVY:C:1,ACTION1:C:20,ACTION2:C:20,TIME:N:4,ACTION3:C:20";
// M_BODY (and TEXTURE\M_BODYx.DBF): class, job, model, texture level 48-55,
// extra-texture flag 56, three texture names at 57, 77 and 97.
constexpr const char* kModelBodyColumns =
    "CLASS:C:20,JOB:C:8,MODEL:C:20,TEXLEVEL:C:8,EXTRATEX:C:1,TEX1:C:20,TEX2:C:20,TEX3:C:20";
// M_HEAD (and TEXTURE\M_HEADx.DBF): class, job, model, texture level 48-67,
// extra-texture flag 68, one texture name at 69.
constexpr const char* kModelHeadColumns = "CLASS:C:20,JOB:C:8,MODEL:C:20,TEXLEVEL:C:20,EXTRATEX:C:1,TEX1:C:20";

// UNIFORM: name 0-19, job code 20-27. UNIFTCLS: uniform name, cuisine class
// code 20-21. UNIFTMDL: uniform name, body model name 20-39.
constexpr const char* kUniformColumns = "NAME:C:20,JOB:C:8";

// UNIT: one record per unit type: job code 0-7, shown name 8-27, a note
// 28-67 (not read), then the staff limits of the three firm size pairs as
// three-digit numbers at 68, 71 and 74.
constexpr const char* kUnitColumns = "CODE:C:8,NAME:C:20,NOTE:C:40,LIMIT_A:N:3,LIMIT_B:N:3,LIMIT_C:N:3";
constexpr const char* kUniformClassColumns = "NAME:C:20,CLASS:C:2";
constexpr const char* kUniformModelColumns = "NAME:C:20,MODEL:C:20";

// COUNTRY: code 0-7, name 8-27.
constexpr const char* kCountryColumns = "CODE:C:8,NAME:C:20";
// NAME: code 0-14, display name 15-29, given-name flag 30, country 31-37,
// sex 38, kind letter 39, reserved flag 40.
constexpr const char* kUnitNameColumns = "CODE:C:15,NAME:C:15,GIVEN:C:1,COUNTRY:C:7,SEX:C:1,KIND:C:1,RESERVED:C:1";
// RESTNAME: name 0-31, a second text 32-95.
constexpr const char* kRestNameColumns = "NAME:C:32,SECOND:C:64";
// CCCOMNAM: code 0-7, name 8-107, unique model 108-127.
constexpr const char* kCompetitorColumns = "CODE:C:8,NAME:C:100,MODEL:C:20";
// CCNAME: code 0-7, name 8-107, a note 108-307 (not read), kind letter 308.
constexpr const char* kContestColumns = "CODE:C:8,NAME:C:100,NOTE:C:200,KIND:C:1";
// ADVTUNIT: two script names 0-31 and 32-63, given and family name codes at
// 64 and 79.
constexpr const char* kAdventUnitColumns = "SCRIPT:C:32,SCRIPT2:C:32,GIVEN:C:15,FAMILY:C:15";
// SDATE: name 0-31, year 32-35, month 36-37, day 38-39, weekday 40.
constexpr const char* kSpecialDateColumns = "NAME:C:32,YEAR:N:4,MONTH:N:2,DAY:N:2,WEEKDAY:N:1";

// CAR: model 0-31, base model 32-63, texture A 64-95, texture B 96-127,
// weight 128-131, then nine points of three 4-wide integers from 132.
constexpr const char* kCarColumns =
    "MODEL:C:32,BASE:C:32,TEXA:C:32,TEXB:C:32,WEIGHT:N:4,X1:N:4,Y1:N:4,Z1:N:4,X2:N:4,Y2:N:4,Z2:N:4,X3:N:4,Y3:N:4,"
    "Z3:N:4,X4:N:4,Y4:N:4,Z4:N:4,X5:N:4,Y5:N:4,Z5:N:4,X6:N:4,Y6:N:4,Z6:N:4,X7:N:4,Y7:N:4,Z7:N:4,X8:N:4,Y8:N:4,Z8:N:4,"
    "X9:N:4,Y9:N:4,Z9:N:4";
// ROADNAME: code 0-7, name 8-71.
constexpr const char* kRoadNameColumns = "CODE:C:8,NAME:C:64";
// SLIGHT: lamp name 0-31, glow texture 32-63, flicker flag 64, five 8-wide
// glow numbers from 65, glow axis mode 105-109.
constexpr const char* kStreetLightColumns =
    "NAME:C:32,GLOW:C:32,FLICKER:C:1,ALONG:N:8:2,ACROSS:N:8:2,ABOVE:N:8:2,WIDTH:N:8:2,HEIGHT:N:8:2,AXIS:C:5";

// SETCLASS: code 0-31, name 32-63.
constexpr const char* kSetClassColumns = "CODE:C:32,NAME:C:32";
// SETTYPE: class code 0-31, code 32-63, name 64-95, a note 96-159 (not
// read), kind letter 160, six room codes of 8 from 161.
constexpr const char* kSetTypeColumns =
    "CLASS:C:32,CODE:C:32,NAME:C:32,NOTE:C:64,KIND:C:1,ROOM1:C:8,ROOM2:C:8,ROOM3:C:8,ROOM4:C:8,ROOM5:C:8,ROOM6:C:8";
// SET: class code 0-31, type code 32-63, code 64-94, name 95-126, a note
// 127-190 (not read), width 191-192, depth 193-194, then eight items of 27:
// item name 20, x 2, y 2, a value 2, direction letter 1.
constexpr const char* kSetColumns =
    "CLASS:C:32,TYPE:C:32,CODE:C:31,NAME:C:32,NOTE:C:64,WIDTH:N:2,DEPTH:N:2,ITEM1:C:20,X1:N:2,Y1:N:2,V1:N:2,DIR1:C:1,"
    "ITEM2:C:20,X2:N:2,Y2:N:2,V2:N:2,DIR2:C:1,ITEM3:C:20,X3:N:2,Y3:N:2,V3:N:2,DIR3:C:1,ITEM4:C:20,X4:N:2,Y4:N:2,V4:N:2,"
    "DIR4:C:1,ITEM5:C:20,X5:N:2,Y5:N:2,V5:N:2,DIR5:C:1,ITEM6:C:20,X6:N:2,Y6:N:2,V6:N:2,DIR6:C:1,ITEM7:C:20,X7:N:2,Y7:N:"
    "2,V7:N:2,DIR7:C:1,ITEM8:C:20,X8:N:2,Y8:N:2,V8:N:2,DIR8:C:1";
// SETTHM: set code 0-30, firm code 31-38.
constexpr const char* kSetThemeColumns = "SET:C:31,FIRM:C:8";
// FLOOR_T and WALL_T: code 0-31, name 32-63, a note 64-127 (not read), width
// 128-129, height 130-131, six room codes of 8 from 132, a value 180-182.
constexpr const char* kTextureColumns =
    "CODE:C:32,NAME:C:32,NOTE:C:64,WIDTH:N:2,HEIGHT:N:2,ROOM1:C:8,ROOM2:C:8,ROOM3:C:8,ROOM4:C:8,ROOM5:C:8,ROOM6:C:8,"
    "VALUE:N:3";
// FLOORTHM and WALLTHM: texture code 0-31, firm code 32-39.
constexpr const char* kTextureThemeColumns = "TEXTURE:C:32,FIRM:C:8";

// SUPPLIER: code 0-7, name 8-47, a note 48-127 (not read), flag 128.
constexpr const char* kSupplierColumns = "CODE:C:8,NAME:C:40,NOTE:C:80,FLAG:C:1";
// SUPPINGR: supplier code 0-7, ingredient code 8-15, price factor 16-24,
// quality 25-31, description 32-55.
constexpr const char* kSupplyColumns = "SUPPLIER:C:8,INGRED:C:8,FACTOR:N:9:2,QUALITY:N:7,DESC:C:24";
// BEVERAGE: code 0-7, name 8-27, a note 28-67 (not read), cuisine type
// 68-75, cost 76-80, price factor 81-85, flag 86, three ingredient codes of 8
// from 87, container 111-126, cooking method 127-134, minutes 135-137,
// eating method 138-145, its value 146-148.
constexpr const char* kBeverageColumns =
    "CODE:C:8,NAME:C:20,NOTE:C:40,CUISINE:C:8,COST:N:5:2,FACTOR:N:5:2,FLAG:C:1,INGRED1:C:8,INGRED2:C:8,"
    "INGRED3:C:8,CONTAINER:C:16,METHOD:C:8,MINUTES:N:3,EATING:C:8,EATVALUE:N:3";
// AWARD: code 0-63, name 64-191.
constexpr const char* kAwardColumns = "CODE:C:64,NAME:C:128";
// SHADOW: shape name 0-7, a text 8-39, x1 y1 x2 y2 of 4 from 40, a digit
// 56, footprint width 57-60 and depth 61-64.
constexpr const char* kShadowColumns = "NAME:C:8,TEXT:C:32,X1:N:4,Y1:N:4,X2:N:4,Y2:N:4,DIGIT:N:1,WIDTH:N:4,DEPTH:N:4";
// LAND_T: texture name 0-31, six values of 4 digits from 32, two of 2 from 56.
constexpr const char* kLandTexColumns = "NAME:C:32,V1:N:4,V2:N:4,V3:N:4,V4:N:4,V5:N:4,V6:N:4,V7:N:2,V8:N:2";
// TABLWARE: item type name 0-31, item name 32-51, cuisine class 52-53, x
// 54-55, y 56-57, direction 58, permanent 59, second flag 60, second item
// type 61-92, second item 93-112.
constexpr const char* kTablewareColumns =
    "TYPE:C:32,ITEM:C:20,CLASS:C:2,X:N:2,Y:N:2,DIR:C:1,PERM:C:1,FLAG2:C:1,TYPE2:C:32,ITEM2:C:20";
// SOUND: name 0-9, record-name pattern 10-57, variants 58, gain 60, pitch
// range 66 and 71, reference and maximum distance 76 and 84, rolloff 92, the
// loop, fast and group letters 99-101, animation name 102, time window 122
// and 127.
constexpr const char* kSoundColumns =
    "NAME:C:10,PATTERN:C:48,VARIANTS:N:2,GAIN:N:6:2,PITCHMIN:N:5:2,PITCHMAX:N:5:2,REFDIST:N:8,MAXDIST:N:8,"
    "ROLLOFF:N:7:2,LOOP:C:1,FAST:C:1,GROUP:C:1,ANIM:C:20,WINSTART:N:5,WINEND:N:5";

// Tables of the city and the game flow that the sample scenarios name.
// CITY: key name 0-23, title 24-47, a note 48-95 (not read), country 96-103,
// 13 three-digit values from 104, population 143-150, a count 151-155, a value
// 156-158, land-price factor 159-164, two shares at 165 and 168, then groups of
// three-digit values from 171 to 305, map folder 306-313.
constexpr const char* kCityColumns =
    "NAME:C:24,TITLE:C:24,NOTE:C:48,COUNTRY:C:8,V1:N:3,V2:N:3,V3:N:3,V4:N:3,V5:N:3,V6:N:3,V7:N:3,V8:N:3,V9:N:3,V10:N:3,"
    "V11:N:3,V12:N:3,V13:N:3,POPUL:N:8,SECOND:N:5,THIRD:N:3,LANDPF:N:6:2,BASESH:N:3,SHARE:N:3,A1:N:3,A2:N:3,A3:N:3,A4:"
    "N:3,A5:N:3,A6:N:3,A7:N:3,A8:N:3,A9:N:3,A10:N:3,A11:N:3,A12:N:3,B1:N:3,B2:N:3,B3:N:3,B4:N:3,B5:N:3,B6:N:3,B7:N:3,"
    "C1:N:3,C2:N:3,C3:N:3,C4:N:3,C5:N:3,C6:N:3,C7:N:3,D1:N:3,D2:N:3,D3:N:3,D4:N:3,D5:N:3,D6:N:3,D7:N:3,E1:N:3,E2:N:3,"
    "E3:N:3,E4:N:3,F1:N:3,F2:N:3,F3:N:3,F4:N:3,G1:N:3,G2:N:3,G3:N:3,G4:N:3,MAP:C:8";
// BUILDING: firm type code 0-7, name 8-39, level digit 40, floor width and
// depth in floor cells 41-43 and 44-46, footprint width and height in city
// cells 47 and 48.
constexpr const char* kBuildingColumns = "FIRM:C:8,NAME:C:32,LEVEL:N:1,FLOORW:N:3,FLOORD:N:3,WIDTH:N:1,HEIGHT:N:1";
// ECOND: kind name 0-29, name 30-79, value format 80-129, a note 130-229 (not
// read), target range 230-241 and 242-253.
constexpr const char* kEndConditionColumns = "KIND:C:30,NAME:C:50,FORMAT:C:50,NOTE:C:100,TMIN:N:12:2,TMAX:N:12:2";
// PLACNAME: name 0-31, text 32-95, a note 96-223 (not read), start cell x
// 224-226 and y 227-229, direction 230.
constexpr const char* kPlaceNameColumns = "NAME:C:32,TEXT:C:64,NOTE:C:128,X:N:3,Y:N:3,DIR:N:1";
// PLACE: name 0-31, footprint width 32-33 and height 34-35 in city cells,
// exterior flag 36 ("Y" when the building stands on the map).
constexpr const char* kPlaceColumns = "NAME:C:32,WIDTH:N:2,HEIGHT:N:2,EXTERIOR:C:1";
// MESSAGE: scope, priority, post period, expiry and staff job of 8 from 0,
// code 40-55, title 56-119, a note 120-247 (not read), two flags at 248 and
// 249, value a 250-255, value b 256-263.
constexpr const char* kMessageColumns =
    "SCOPE:C:8,PRIORITY:C:8,POST:C:8,EXPIRY:C:8,JOB:C:8,CODE:C:16,TITLE:C:64,NOTE:C:128,FLAG1:C:1,FLAG2:C:1,"
    "VALUEA:N:6,VALUEB:N:8";

// Restaurant tables.
// FIRM: code 0-7, name 8-39, a note 40-103 (not read), four cuisine class
// codes of 2 from 104, two item names of 20 from 112, seven texture names of
// 32 from 152 (wall, floor, wall, floor, wall, floor, floor), cost factor
// 376-381, city 382-405.
constexpr const char* kFirmColumns =
    "CODE:C:8,NAME:C:32,NOTE:C:64,CLASS1:C:2,CLASS2:C:2,CLASS3:C:2,CLASS4:C:2,ITEM1:C:20,ITEM2:C:20,WALL1:C:32,"
    "FLOOR1:C:32,WALL2:C:32,FLOOR2:C:32,WALL3:C:32,FLOOR3:C:32,FLOOR4:C:32,COSTF:N:6:2,CITY:C:24";
// FIRMUACT: firm code 0-7, five chances of 5 from 8, three triples from 33
// (two bounds of 2 and a chance of 5).
constexpr const char* kFirmActivityColumns =
    "FIRM:C:8,CH1:N:5,CH2:N:5,CH3:N:5,CH4:N:5,CH5:N:5,LO1:N:2,HI1:N:2,CHT1:N:5,LO2:N:2,HI2:N:2,CHT2:N:5,LO3:N:2,"
    "HI3:N:2,CHT3:N:5";
// FIRMNAME: firm code 0-7, code 8-15, name 16-63.
constexpr const char* kFirmNameColumns = "FIRM:C:8,CODE:C:8,NAME:C:48";
// INGREUNI: code 0-11, name 12-35, a note 36-83 (not read), abbreviation
// 84-88, text 89-98.
constexpr const char* kIngredUnitColumns = "CODE:C:12,NAME:C:24,NOTE:C:48,ABBR:C:5,TEXT:C:10";
// INGRED: code 0-7, three values of 9 each followed by its unit of 10 from 8,
// name 65-88, a note 89-136 (not read), mark 137, start flag 138, label
// 139-148, buy flag 149, in-use flag 150.
constexpr const char* kIngredColumns =
    "CODE:C:8,VALUE1:N:9:2,UNIT1:C:10,VALUE2:N:9:2,UNIT2:C:10,VALUE3:N:9:4,UNIT3:C:10,NAME:C:24,NOTE:C:48,MARK:C:1,"
    "START:C:1,LABEL:C:10,BUY:C:1,INUSE:C:1";
// RECIPE, RECIPEDS, RECIPECF, RECIPEGE: code 0-7, English name 8-67, name
// 68-127, a note 128-247 (not read), base rating 248-250, price 251-256,
// sandbox and plate flags 257 and 258, five cooking steps of a method (8) and
// minutes (3) from 259, eating method 314-321 and minutes 322-324.
constexpr const char* kRecipeColumns =
    "CODE:C:8,ENGNAME:C:60,NAME:C:60,NOTE:C:120,RATING:N:3,PRICE:N:6:2,START:C:1,PLATE:C:1,COOK1:C:8,MIN1:N:3,"
    "COOK2:C:8,MIN2:N:3,COOK3:C:8,MIN3:N:3,COOK4:C:8,MIN4:N:3,COOK5:C:8,MIN5:N:3,EATING:C:8,EATMIN:N:3";
// RECIPCLS: code 0-1, name 2-21.
constexpr const char* kCuisineClassColumns = "CODE:C:2,NAME:C:20";
// RECIPTYP: code 0-7, name 8-27, a note 28-67 (not read), least dishes
// 68-71, most per section 72-75, most on a menu 76-79.
constexpr const char* kCuisineTypeColumns = "CODE:C:8,NAME:C:20,NOTE:C:40,MINDISH:N:4,SECTION:N:4,MENU:N:4";
// RECTOC*: recipe 0-7, class 8-9, order digit 10. RECTOT*: recipe, type
// 8-15. INGREC*: recipe, ingredient 8-15, amount 16-24, importance 25-29,
// optional flag 30. RECIPGRD: recipe, grade digit 8.
constexpr const char* kRecipeClassColumns = "RECIPE:C:8,CLASS:C:2,ORDER:N:1";
constexpr const char* kRecipeTypeColumns = "RECIPE:C:8,TYPE:C:8";
constexpr const char* kRecipeIngredColumns = "RECIPE:C:8,INGRED:C:8,AMOUNT:N:9:2,IMPORT:N:5,OPTIONAL:N:1";
constexpr const char* kRecipeGradeColumns = "RECIPE:C:8,GRADE:N:1";

// ITEMCLAS: name 0-7, description 8-39.
constexpr const char* kItemClassColumns = "NAME:C:8,DESC:C:32";
// ITEMTYPE: class 0-7, name 8-39, description 40-87, a note 88-183 (not
// read), placement code 184, seven flags 185-191, six room codes of 8 from
// 192, against-wall flag 240.
constexpr const char* kItemTypeColumns =
    "CLASS:C:8,NAME:C:32,DESC:C:48,NOTE:C:96,PLACE:C:1,USABLE:C:1,HOLD:C:1,SURFACE:C:1,PLACEABL:C:1,CELLS:C:1,SPARE:"
    "C:1,CATALOG:C:1,ROOM1:C:8,ROOM2:C:8,ROOM3:C:8,ROOM4:C:8,ROOM5:C:8,ROOM6:C:8,WALL:C:1";
// ITEM: class 0-7, type 8-39, name 40-59, description 60-123, a note
// 124-251 (not read), animation 252-271, comfort, decoration, music and a
// fourth value of 3 from 272, price 284-293, width 294, depth 296, top and
// mount heights 298 and 301, users 304, four use points of x and y (3 each)
// from 306, four use directions of 2 from 330, side flags 338 and 339,
// particle script 340-359, 360-366 not read, particle offset of 7 each from
// 367, upkeep 388, shadow 390-405, its kind 406 and two values 407 and 409.
constexpr const char* kItemColumns =
    "CLASS:C:8,TYPE:C:32,NAME:C:20,DESC:C:64,NOTE:C:128,ANIM:C:20,COMFORT:N:3,DECOR:N:3,MUSIC:N:3,FOURTH:N:3,PRICE:N:"
    "10:2,WIDTH:N:2,DEPTH:N:2,TOP:N:3,MOUNT:N:3,USERS:N:2,UX1:N:3,UY1:N:3,UX2:N:3,UY2:N:3,UX3:N:3,UY3:N:3,UX4:N:3,UY4:"
    "N:3,UDIR1:C:2,UDIR2:C:2,UDIR3:C:2,UDIR4:C:2,SIDE2:C:1,SIDE3:C:1,PSCRIPT:C:20,GAP:C:7,PX:N:7:2,PY:N:7:2,PZ:N:7:2,"
    "UPKEEP:N:2,SHADOW:C:16,SHKIND:C:1,SHV1:N:2,SHV2:N:2";
// ITEMTHM: item name 0-19, firm code 20-27.
constexpr const char* kItemThemeColumns = "ITEM:C:20,FIRM:C:8";

// FUPGRADE: code 0-11, model 12-31, description 32-79, a note 80-175 (not
// read), firm code 176-183, storey kind 184-185, floor link 186-187, default
// level 188, value 189-196, building width and depth digits 197 and 198,
// score 199-201, the replaced upgrade's model 202-221, five more models of 20
// from 222.
constexpr const char* kFirmUpgradeColumns =
    "CODE:C:12,MODEL:C:20,DESC:C:48,NOTE:C:96,FIRM:C:8,STOREY:C:2,LINKED:C:2,LEVEL:N:1,VALUE:N:8:2,BUILDW:N:1,BUILDD:"
    "N:1,SCORE:N:3,REPLACES:C:20,LINK1:C:20,LINK2:C:20,LINK3:C:20,LINK4:C:20,LINK5:C:20";

// FURNITYP: code 0-7, name 8-39. FSUPPL: code 0-7, name 8-39. FSUPPITM:
// supplier 0-7, catalogue kind code 8-15, entry name 16-47.
constexpr const char* kFurniKindColumns = "CODE:C:8,NAME:C:32";
constexpr const char* kFurniSupplierColumns = "CODE:C:8,NAME:C:32";
constexpr const char* kFurniOfferColumns = "SUPPLIER:C:8,KIND:C:8,ENTRY:C:32";
// FDMNBG: code 0-7, red, green and blue of 3 from 8. FDMNBTHM: background
// 0-7, firm code 8-15.
constexpr const char* kMenuBackgroundColumns = "CODE:C:8,RED:N:3,GREEN:N:3,BLUE:N:3";
constexpr const char* kMenuBackgroundThemeColumns = "BACKGR:C:8,FIRM:C:8";
// PERFGTYP: code 0-7, name 8-39. PERFG: type 0-7, code 8-15, name 16-47,
// fee 48-55, rating 56-58, stage type 59-90, city 91-114, sound 115-124.
// PERFGUNI: group 0-7, unique, head and body models of 20 from 8, x y z of 2
// from 68, direction 74, sequence 75-94. PERFGITM: group 0-7, item 8-27, x y
// z of 2 from 28, direction 34, outside-show and show flags 35 and 36.
constexpr const char* kPerformTypeColumns = "CODE:C:8,NAME:C:32";
constexpr const char* kPerformGroupColumns =
    "TYPE:C:8,CODE:C:8,NAME:C:32,FEE:N:8:2,RATING:N:3,STAGE:C:32,CITY:C:24,SOUND:C:10";
constexpr const char* kPerformUnitColumns =
    "GROUP:C:8,UNIQUE:C:20,HEAD:C:20,BODY:C:20,X:N:2,Y:N:2,Z:N:2,DIR:C:1,SEQUENCE:C:20";
constexpr const char* kPerformItemColumns = "GROUP:C:8,ITEM:C:20,X:N:2,Y:N:2,Z:N:2,DIR:C:1,OUTSIDE:C:1,SHOW:C:1";

}  // namespace datagen
