-- Value rules of learner rows that every writer meets, the administrator's REST writes as much as
-- the procedures: a learner without a gender holds null, never an empty text, and a photo
-- reference that is set or changed must name an object of the learner's own folder in the form
-- the application writes.

-- True when p_path is "<p_school>/<p_owner>/<epoch ms>.<jpg|png|webp>", the only object name the
-- application makes for a learner's or an applicant's photo. The form leaves no room for "..",
-- backslashes, a leading "/" or a third folder.
create function velmora_private.is_photo_path(p_path text, p_school uuid, p_owner uuid) returns boolean
language sql immutable
as $$
  select coalesce(p_path ~ '^[0-9a-f-]{36}/[0-9a-f-]{36}/[0-9]{1,16}\.(jpg|png|webp)$'
                  and split_part(p_path, '/', 1) = p_school::text
                  and split_part(p_path, '/', 2) = p_owner::text, false)
$$;

-- The school of a class, read past the row rules.
create function velmora_private.class_school(p_class uuid) returns uuid
language sql stable security definer set search_path = pg_catalog
as $$ select school_id from public.classes where id = p_class $$;

-- The calendar date written exactly as YYYY-MM-DD, or null when the text is no such date. Checked
-- without casting, so a bad value costs no subtransaction.
create function velmora_private.iso_date(p_text text) returns date
language sql immutable
as $$
  select case when p_text ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$' and left(p_text, 4) <> '0000' then
    case when substr(p_text, 9, 2)::integer <= extract(day from
                make_date(left(p_text, 4)::integer, substr(p_text, 6, 2)::integer, 1)
                + interval '1 month' - interval '1 day')
         then make_date(left(p_text, 4)::integer, substr(p_text, 6, 2)::integer, substr(p_text, 9, 2)::integer)
    end
  end
$$;

update public.students set gender = null where btrim(gender) = '';
alter table public.students
  add constraint students_gender_not_blank check (gender is null or btrim(gender) <> '');

create function velmora_private.students_values() returns trigger
language plpgsql set search_path = pg_catalog
as $$
begin
  new.gender := nullif(btrim(new.gender, E' \t\r\n'), '');
  if new.photo_url is not null
     and (tg_op = 'INSERT' or new.photo_url is distinct from old.photo_url
          or new.id <> old.id or new.school_id <> old.school_id)
     and not velmora_private.is_photo_path(new.photo_url, new.school_id, new.id) then
    raise exception 'Upload a photo for this learner before attaching it.';
  end if;
  return new;
end $$;
create trigger students_values before insert or update on public.students
  for each row execute function velmora_private.students_values();

revoke all on function velmora_private.is_photo_path(text, uuid, uuid), velmora_private.class_school(uuid),
  velmora_private.iso_date(text), velmora_private.students_values() from public;
grant execute on function velmora_private.is_photo_path(text, uuid, uuid), velmora_private.class_school(uuid),
  velmora_private.iso_date(text) to authenticated;
