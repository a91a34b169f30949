MsgArea NET
    ACS     Normal
    Desc    Netmail
    Style   *.msg Pvt Net
    Path    C:\FE\NETMAIL
    Tag     NETMAIL
End MsgArea

MsgArea F1
    Desc    FidoNet sysops chat
    Style   squish Pub Echo
    Path    C:\MAX\MSG\FSYSOP
    Tag     FIDO.SYSOP
    Renum Max  500
    Renum Days 30
    ACS Worthy
End MsgArea

MsgArea F2
    ACS     Normal
    Desc    BBS software
    Style   squish Pub Echo
    Path    C:\MAX\MSG\FBBSSOFT
    Tag     FIDO.BBS.SOFT
    Renum Max  500
    Renum Days 30
End MsgArea

MsgArea F3
    ACS     Normal
    Desc    FidoNet test echo
    Style   squish Pub Echo
    Path    C:\MAX\MSG\FTEST
    Tag     FIDO.TEST
    Renum Max 20
End MsgArea

MsgArea R1
    Desc    Region 50 sysops
    Style   squish Pub Echo
    Path    C:\MAX\MSG\RSYSOP
    Tag     R50.SYSOP
    Renum Max  0
    Renum Days 0
    ACS Worthy
End MsgArea

MsgArea R2
    ACS     Normal
    Desc    Region 50 talk
    Style   *.msg Pub Echo
    Path    C:\MAX\MSG\RTALK
    Tag     R50.TALK
    Renum Max  300
    Renum Days 14
End MsgArea

MsgArea R3
    ACS     Normal
    Desc    Region 50 test echo
    Style   squish Pub Echo
    Path    C:\MAX\MSG\RTEST
    Tag     R50.TEST
    Renum Max 20
End MsgArea

MsgArea L1
    ACS     Normal
    Desc    General chat
    Style   squish Pub Loc
    Path    C:\MAX\MSG\LGENERAL
End MsgArea

MsgArea L2
    Desc    Write to the sysop
    Style   squish Pub Loc
    Path    C:\MAX\MSG\LSYSOP
    ACS Worthy
End MsgArea

MsgArea BAD
    Style   squish Pvt Net
    Path    C:\MAX\MSG\BADMAIL
    Tag     BADMAIL
    ACS Sysop
    Desc Bad mail, for the sysop
End MsgArea

MsgArea DUPE
    Desc    Duplicate messages
    Style   squish Pvt Net
    Path    C:\MAX\MSG\DUPES
    Tag     DUPES
    ACS Sysop
End MsgArea

