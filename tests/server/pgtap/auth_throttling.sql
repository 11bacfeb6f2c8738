-- Sign-in throttling per e-mail address and per network address.
begin;
select plan(4);

insert into auth.users (email, encrypted_password, email_confirmed_at)
  values ('throttle@pgtap.test', extensions.crypt('right-pass', extensions.gen_salt('bf', 4)), now());
insert into auth.sign_in_attempts (email, address, succeeded)
  select 'other' || g || '@pgtap.test', '203.0.113.9', false from generate_series(1, 30) g;

select is(auth.grant_password('throttle@pgtap.test', 'right-pass', '203.0.113.9') #>> '{error,code}', '429',
          'an address with many failed sign-ins is throttled');
select ok(auth.grant_password('throttle@pgtap.test', 'right-pass', '198.51.100.1') ? 'session_id',
          'another address still signs in');

insert into auth.sign_in_attempts (email, address, succeeded)
  select 'throttle@pgtap.test', '198.51.100.' || g, false from generate_series(1, 5) g;
select is(auth.grant_password('throttle@pgtap.test', 'right-pass', '198.51.100.77') #>> '{error,msg}',
          'Request rate limit reached', 'an e-mail with many failed sign-ins is throttled from any address');

update auth.sign_in_attempts set attempted_at = now() - interval '16 minutes'
 where email = 'throttle@pgtap.test';
select ok(auth.grant_password('throttle@pgtap.test', 'right-pass', '198.51.100.77') ? 'session_id',
          'old failures no longer count');

select * from finish();
rollback;
