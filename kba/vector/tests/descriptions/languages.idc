<ID>
  <LanguageList><Language>.en</Language><Language>.de</Language><LanguageDefault>.de</LanguageDefault></LanguageList>
  <ToolMenu>
    <MenuItem><.en><Name>Stars</Name></.en><.de><Name>Sterne</Name></.de><Command>Shapes:Star</Command></MenuItem>
  </ToolMenu>
</ID>
