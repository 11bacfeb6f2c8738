-- Registering a school needs an address its owner proved, as the sign-up's own road has (its
-- account signs in only once its confirmation link is opened). An account made through a teacher
-- invitation's link, which the inviting administrator holds too, registered a school while its
-- seat was let go: the holder then invited, sent SMS and read guardians' contacts as that school,
-- and after the owner's proof the owner was its administrator and could join no other school.
-- The registration keeps its rules and moves into the private schema; the procedure of its name
-- refuses an unproven account with a sentence first.

alter function public.register_school(text, text, text, text, text, text, text)
  set schema velmora_private;
alter function velmora_private.register_school(text, text, text, text, text, text, text)
  rename to register_school_as_caller;
revoke all on function velmora_private.register_school_as_caller(text, text, text, text, text, text, text)
  from public, anon, authenticated;

create function public.register_school(school_name text, school_code text, region text,
                                       district text, school_email text, phone text,
                                       admin_name text)
returns text
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if auth.uid() is not null and not auth.address_proven(auth.uid()) then
    raise exception 'Confirm that this email address is yours first: choose "Forgot password?" on the sign-in page, open the link we email you and set your password, then register the school.';
  end if;
  return velmora_private.register_school_as_caller(school_name, school_code, region, district,
                                                   school_email, phone, admin_name);
end $$;

revoke execute on function public.register_school(text, text, text, text, text, text, text) from public;
grant execute on function public.register_school(text, text, text, text, text, text, text) to authenticated;
