<?xml version="1.0" encoding="UTF-8"?>
<calendardata version="1.1">
  <displayname>Testish</displayname>
  <settings first-day-of-week="sunday" default-font="DejaVu Sans"/>
  <monthnames>
    <month no="1" name="Uno"/>
    <month no="2" name="Due"/>
    <month no="3" name="Tre"/>
    <month no="4" name="Quattro"/>
    <month no="5" name="Cinque"/>
    <month no="6" name="Sei"/>
    <month no="7" name="Sette"/>
    <month no="8" name="Otto"/>
    <month no="9" name="Nove"/>
    <month no="10" name="Dieci"/>
    <month no="11" name="Undici"/>
    <month no="12" name="Dodici"/>
  </monthnames>
  <daynames>
    <day no="1" name="Primo" abbrev="P1"/>
    <day no="2" name="Secondo" abbrev="S2"/>
    <day no="3" name="Terzo" abbrev="T3"/>
    <day no="4" name="Quarto" abbrev="Q4"/>
    <day no="5" name="Quinto" abbrev="Q5"/>
    <day no="6" name="Sesto" abbrev="S6"/>
    <day no="7" name="Settimo" abbrev="S7"/>
  </daynames>
</calendardata>
