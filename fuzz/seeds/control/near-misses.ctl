MsgArea A1
  ACS x
  Path C:\M\A1
  Desc dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd 
  Style Squish Private Conference NoMailCheck ; storage
  Description Chat
  Origin 2:5020/7349 . Fido & Friends BBS
  MenuName MAIN ECHOMENU
  Style Squish Pub Audit
End
; cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
; Area %tag%
MsgArea ;
  ACS x
  Path C:\M\A2
End
MsgArea A3                                                                                                                                                                                                                                                     
  ACS x
  Path C:\M\A3
End
