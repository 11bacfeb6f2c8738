-- A learner whose record holds no guardian number is reached on the number of a guardian portal
-- account linked to it. The number it is reached on changes whenever the account it is reached
-- through changes (a link made or removed, an account suspended, activated or given a number that
-- is no mobile, or another account taking its place), just as an edit of the learner's own
-- number changes it: the learner then counts only the permissions recorded since, so a learner
-- linked to an account that agreed before is not reached on the strength of that older agreement.
-- A withdrawal always counts.
--
-- Each learner's row of guardian_number_changes remembers the account it is reached through
-- (reached_through); whoever changes a link, an account or a learner's number compares that with
-- the account the learner is reached through now and notes the change. A reader that finds the
-- two differ (a change nobody noted) counts no permission for the learner until a later one.

alter table velmora_private.guardian_number_changes add column reached_through uuid;

-- The account a learner is reached through: when its own number (p_own_phone) is blank, the oldest
-- active guardian account linked to it with a valid mobile number, with when that account's
-- number last changed; none otherwise. Plain SQL without settings, joined into each reader's query,
-- where it runs only for the learners without a number of their own.
create function velmora_private.reaching_account(p_school uuid, p_student uuid, p_own_phone text)
returns table (id uuid, full_name text, phone text, changed_at timestamptz)
language sql stable
as $$
  select pa.id, pa.full_name, pa.phone, ch.changed_at
  from public.portal_access_students l
  join public.portal_access pa on pa.id = l.portal_access_id
  left join velmora_private.guardian_number_changes ch on ch.portal_access_id = pa.id
  where btrim(coalesce(p_own_phone, '')) = '' and l.student_id = p_student and pa.school_id = p_school
    and pa.role = 'guardian' and pa.status = 'active' and velmora_private.sms_phone(pa.phone) is not null
  order by pa.created_at, pa.id
  limit 1
$$;

-- Notes a change of number for each of the learners that is reached through another account than
-- the one remembered.
create function velmora_private.note_reached_numbers(p_students uuid[]) returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into velmora_private.guardian_number_changes (student_id, reached_through, changed_at)
  select s.id, a.id, clock_timestamp()
  from public.students s
  left join lateral velmora_private.reaching_account(s.school_id, s.id, s.guardian_phone) a on true
  left join velmora_private.guardian_number_changes c on c.student_id = s.id
  where s.id = any (p_students) and a.id is distinct from c.reached_through
  on conflict (student_id) do update
    set reached_through = excluded.reached_through, changed_at = excluded.changed_at
$$;

create function velmora_private.portal_link_reach_changed() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.note_reached_numbers(case tg_op when 'INSERT' then array[new.student_id]
                                                          when 'DELETE' then array[old.student_id]
                                                          else array[new.student_id, old.student_id] end);
  return null;
end $$;
create trigger portal_access_students_reach after insert or update or delete on public.portal_access_students
  for each row execute function velmora_private.portal_link_reach_changed();

create function velmora_private.portal_access_reach_changed() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.note_reached_numbers(
    array(select l.student_id from public.portal_access_students l where l.portal_access_id = new.id));
  return null;
end $$;
create trigger portal_access_reach after update of status, role, phone, school_id on public.portal_access
  for each row execute function velmora_private.portal_access_reach_changed();

-- Whoever changes a learner's guardian number notes when, resets the permission recorded on the
-- learner's row, and notes the account the learner is reached through from now on.
create or replace function velmora_private.students_guardian_phone_changed() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.sms_phone(new.guardian_phone) is distinct from velmora_private.sms_phone(old.guardian_phone) then
    insert into velmora_private.guardian_number_changes (student_id, changed_at)
    values (new.id, clock_timestamp())
    on conflict (student_id) do update set changed_at = excluded.changed_at;
    update velmora_private.guardian_sms_consents set opted_in = false
    where student_id = new.id and opted_in;
  end if;
  perform velmora_private.note_reached_numbers(array[new.id]);
  return null;
end $$;

-- The guardian contact of each active learner of the school (one learner's when p_student is
-- given): the learner's name, the number as stored on the learner's record or, when the record has
-- none, on the account it is reached through, the guardian's name (the account holder's when the
-- record names none), when that number last changed for the learner, and the account. Plain SQL
-- without settings, so that each reader's query plans it whole.
drop function velmora_private.guardian_numbers(uuid, uuid);
create function velmora_private.guardian_numbers(p_school uuid, p_student uuid)
returns table (student_id uuid, student_name text, guardian_name text, phone text, normalised_phone text,
               changed_at timestamptz, reached_through uuid)
language sql stable
as $$
  select s.id, s.full_name,
         case when btrim(coalesce(s.guardian_name, '')) = '' then coalesce(a.full_name, s.guardian_name)
              else s.guardian_name end,
         coalesce(a.phone, s.guardian_phone), velmora_private.sms_phone(coalesce(a.phone, s.guardian_phone)),
         case when a.id is not distinct from own.reached_through then greatest(own.changed_at, a.changed_at)
              else 'infinity' end,
         a.id
  from public.students s
  left join velmora_private.guardian_number_changes own on own.student_id = s.id
  left join lateral velmora_private.reaching_account(p_school, s.id, s.guardian_phone) a on true
  where s.school_id = p_school and s.status = 'active' and (p_student is null or s.id = p_student)
$$;

-- The accounts learners are reached through now, each since the learner was linked to it (or its
-- own number changed later), as far as anyone can tell.
insert into velmora_private.guardian_number_changes (student_id, reached_through, changed_at)
select s.id, a.id, l.created_at
from public.students s
cross join lateral velmora_private.reaching_account(s.school_id, s.id, s.guardian_phone) a
join public.portal_access_students l on l.portal_access_id = a.id and l.student_id = s.id
on conflict (student_id) do update
  set reached_through = excluded.reached_through,
      changed_at = greatest(velmora_private.guardian_number_changes.changed_at, excluded.changed_at);

revoke all on function velmora_private.reaching_account(uuid, uuid, text),
  velmora_private.note_reached_numbers(uuid[]), velmora_private.portal_link_reach_changed(),
  velmora_private.portal_access_reach_changed(), velmora_private.guardian_numbers(uuid, uuid) from public;
