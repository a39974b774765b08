// MORPH: morphed meshes are blended on the processor; no fragment is
// needed on the card, and the record stays for the set's fixed list.
