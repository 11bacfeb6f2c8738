-- A portal access is claimed only by an account whose address is proven (0014): an account made
-- through a teacher invitation's link, which its administrator holds too, claims none until its
-- owner opens a link of the auth's own. The portal invitation's road goes through one anyway: the
-- holder sets the first password with "Set or reset my password", whose recovery link proves the
-- address and drops what the link's holder set.

-- The caller's e-mail when it is proven, lower case; null otherwise.
create or replace function velmora_private.confirmed_email() returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select lower(email) from auth.users where id = auth.uid() and auth.address_proven(id) $$;

-- Accesses that such an account claimed before: given back, to be claimed again by the address's
-- owner once the address is proven (the portal claims at every sign-in).
update public.portal_access a set user_id = null, claimed_at = null
 where a.user_id in (select s.user_id from auth.shared_link_accounts s);
