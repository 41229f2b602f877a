// Anchors the library so it builds before its first source lands.
