-- Sign-in throttling keys on the address and the account together and delays rather than locks:
-- no caller can keep another caller out.
begin;
select plan(7);

insert into auth.users (email, encrypted_password, email_confirmed_at)
  values ('throttle@pgtap.test', extensions.crypt('right-pass', extensions.gen_salt('bf', 4)), now());

insert into auth.sign_in_attempts (email, address, succeeded)
  select 'other' || g || '@pgtap.test', '203.0.113.9', false from generate_series(1, 40) g;
select ok(auth.grant_password('throttle@pgtap.test', 'right-pass', '203.0.113.9') ? 'session_id',
          'failures on other accounts do not hold an address back');

insert into auth.sign_in_attempts (email, address, succeeded)
  select 'throttle@pgtap.test', '198.51.100.' || g, false from generate_series(1, 20) g;
select ok(auth.grant_password('throttle@pgtap.test', 'right-pass', '198.51.100.77') ? 'session_id',
          'failures from other addresses do not lock the account');

insert into auth.sign_in_attempts (email, address, succeeded)
  select 'throttle@pgtap.test', '192.0.2.1', false from generate_series(1, 5) g;
select is(auth.grant_password('throttle@pgtap.test', 'right-pass', '192.0.2.1') #>> '{error,msg}',
          'Request rate limit reached', 'the address that failed on the account waits');
select ok((auth.grant_password('throttle@pgtap.test', 'right-pass', '192.0.2.1') ->> 'retry_after')::int
          between 25 and 30, 'the first wait is about half a minute');
select ok(auth.grant_password('throttle@pgtap.test', 'right-pass', '192.0.2.2') ? 'session_id',
          'meanwhile the account signs in from elsewhere');

insert into auth.sign_in_attempts (email, address, succeeded)
  select 'throttle@pgtap.test', '192.0.2.1', false from generate_series(1, 2) g;
select ok((auth.grant_password('throttle@pgtap.test', 'right-pass', '192.0.2.1') ->> 'retry_after')::int
          between 100 and 120, 'each further failure doubles the wait');

update auth.sign_in_attempts set attempted_at = now() - interval '2 hours'
 where email = 'throttle@pgtap.test';
select ok(auth.grant_password('throttle@pgtap.test', 'right-pass', '192.0.2.1') ? 'session_id',
          'old failures no longer count');

select * from finish();
rollback;
