<ID>
  <LanguageList><Language>.fr</Language><Language>.de</Language></LanguageList>
  <ToolMenu>
    <MenuItem><.fr><Name>Etoiles</Name></.fr><.de><Name>Sterne</Name></.de></MenuItem>
  </ToolMenu>
</ID>
