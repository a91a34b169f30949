MsgArea A
  ACS x
  Path C:\M\A
  Level 10
  Origin Fido & Friends BBS
  MenuName MAIN
  Style Squish Pub netmail
  Tag A.TAG     ; the tag
  Desc Nightwatch; +7-095
  Desc ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd
  Renum Skip 3
  Barricade MSG
  Override MSG read
  Owner ABCDE
End
Area %tag%
MsgArea B.1
  ACS x
  Path C:\M\B
  Style *.MSG Pub Audit
End
MsgArea C
  ACS x
End
MsgArea D
  Path
  ACS x
End
MsgArea E
  Path C:\M\E
End
MsgArea ;
  ACS x
  Path C:\M\F
End
MsgDivisionEnd
MsgArea G
  ACS x
  Path C:\M\G
MsgArea H
  ACS x
  Path C:\M\H
End
Section Extra
MsgArea X
End
MsgArea I
  ACS x
  Path C:\M\I

MsgArea J
