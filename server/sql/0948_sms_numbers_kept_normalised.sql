-- A learner's and a guardian account's numbers are kept in +233 form beside the numbers as
-- written, made as each row is written: Guardian Contacts of a large school put every number into
-- that form at each read, which took a third of the read (20,000 learners). The kept forms are
-- made by velmora_private.sms_phone; a later change of that function must make them again
-- (`update public.students set guardian_phone = guardian_phone` and the same of
-- `portal_access.phone`), since a kept form is not made again by itself.

-- A kept form is made as the writer of the row: the clients that write learners and accounts may
-- run the function (it reads nothing).
grant execute on function velmora_private.sms_phone(text) to authenticated, service_role;

alter table public.students
  add column guardian_phone_e164 text generated always as (velmora_private.sms_phone(guardian_phone)) stored;
alter table public.portal_access
  add column phone_e164 text generated always as (velmora_private.sms_phone(phone)) stored;

create or replace function velmora_private.reaching_account(p_school uuid, p_student uuid, p_own_phone text)
returns table (id uuid, full_name text, phone text, changed_at timestamptz)
language sql stable
as $$
  select pa.id, pa.full_name, pa.phone, ch.changed_at
  from public.portal_access_students l
  cross join lateral (select pa.id, pa.full_name, pa.phone, pa.created_at
                      from public.portal_access pa
                      where pa.id = l.portal_access_id and pa.school_id = p_school
                        and pa.role = 'guardian' and pa.status = 'active' and pa.phone_e164 is not null
                      limit 1) pa
  left join velmora_private.guardian_number_changes ch on ch.portal_access_id = pa.id
  where btrim(coalesce(p_own_phone, '')) = '' and l.student_id = p_student
  order by pa.created_at, pa.id
  limit 1
$$;

-- As before; a learner's own number is read in its kept form, and the form of the number of the
-- account a learner is reached through (a few learners) is made here.
create or replace function velmora_private.guardian_numbers(p_school uuid, p_student uuid)
returns table (student_id uuid, student_name text, guardian_name text, phone text, normalised_phone text,
               changed_at timestamptz, reached_through uuid)
language sql stable
as $$
  select s.id, s.full_name,
         case when btrim(coalesce(s.guardian_name, '')) = '' then coalesce(a.full_name, s.guardian_name)
              else s.guardian_name end,
         coalesce(a.phone, s.guardian_phone),
         case when a.id is null then s.guardian_phone_e164 else velmora_private.sms_phone(a.phone) end,
         case when a.id is not distinct from own.reached_through then greatest(own.changed_at, a.changed_at)
              else 'infinity' end,
         a.id
  from public.students s
  left join velmora_private.guardian_number_changes own on own.student_id = s.id
  left join lateral velmora_private.reaching_account(p_school, s.id, s.guardian_phone) a on true
  where s.school_id = p_school and s.status = 'active' and (p_student is null or s.id = p_student)
$$;
