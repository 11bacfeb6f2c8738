-- The addresses an e-mailed link may return to: the application's link and the website (its
-- address, a path under it or its address with a query, as the portal's password set-up uses);
-- anything else, however much it looks alike, is replaced by the website. Runs in a rolled-back
-- transaction.
begin;
select plan(1);

update velmora_private.platform_settings set value = '"https://portal.example.test"' where key = 'site_url';

select results_eq(
  $$select address, auth.safe_redirect(address) from unnest(array[
      'io.supabase.velmora://login-callback/?recover=1&school=AB12&portal_setup=1',
      'https://portal.example.test',
      'https://portal.example.test/',
      'https://portal.example.test/?recover=1&school=AB12&portal_setup=1',
      'https://portal.example.test/#/portal-login?school=AB12',
      'https://portal.example.test.evil.example/?portal_setup=1',
      'https://portal.example.test@evil.example/',
      'https://evil.example/?next=https://portal.example.test/',
      'http://portal.example.test/',
      'io.supabase.velmora://login-callback.evil.example/',
      'javascript:alert(1)',
      E'https://portal.example.test/\r\nSet-Cookie: a=b']) address$$,
  $$values
      ('io.supabase.velmora://login-callback/?recover=1&school=AB12&portal_setup=1',
       'io.supabase.velmora://login-callback/?recover=1&school=AB12&portal_setup=1'),
      ('https://portal.example.test', 'https://portal.example.test'),
      ('https://portal.example.test/', 'https://portal.example.test/'),
      ('https://portal.example.test/?recover=1&school=AB12&portal_setup=1',
       'https://portal.example.test/?recover=1&school=AB12&portal_setup=1'),
      ('https://portal.example.test/#/portal-login?school=AB12', 'https://portal.example.test/#/portal-login?school=AB12'),
      ('https://portal.example.test.evil.example/?portal_setup=1', 'https://portal.example.test'),
      ('https://portal.example.test@evil.example/', 'https://portal.example.test'),
      ('https://evil.example/?next=https://portal.example.test/', 'https://portal.example.test'),
      ('http://portal.example.test/', 'https://portal.example.test'),
      ('io.supabase.velmora://login-callback.evil.example/', 'https://portal.example.test'),
      ('javascript:alert(1)', 'https://portal.example.test'),
      (E'https://portal.example.test/\r\nSet-Cookie: a=b', 'https://portal.example.test')$$,
  'the application''s link and the website are kept; every other address becomes the website');

select * from finish();
rollback;
